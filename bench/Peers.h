#pragma once
// Side-by-side figures: a benchmark names the peer doing the same work in the same run, and the
// run ends with a table of the two real times and their ratio (ours / peer, below 1 = faster).

#include <functional>
#include <string>

// Declares the pair; call it from a static initialiser next to the benchmarks.
bool ComparePeers(const std::string& ours, const std::string& peer);

// A second way to start the benchmark program: with the environment variable set, main runs
// fn(value) once the application object exists and ends instead of benchmarking (for figures
// that need a fresh process, such as a first call).
bool RegisterChildMode(const std::string& variable, std::function<void(const std::string&)> fn);
