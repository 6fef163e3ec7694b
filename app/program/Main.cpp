// The program's entry. Until the main window exists there is nothing to start: say so and end.

#include <cstdio>

int main() {
  std::puts("Varnett: the main window is not built yet; the libraries and their tests are.");
  return 0;
}
