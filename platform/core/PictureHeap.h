#pragma once
// The heap keeps freed pictures (up to 32 MB each) for the next ones, rather than handing them
// back to the system: a slide's pictures are tens of megabytes, and fresh ones cost page faults
// and zeroing (a 1080p frame 2,000 faults, milliseconds before a show's first frame), and
// freeing them a mapping change on every core the threads of a decode ran on. The program, the
// show player, the converter and the slide loader call it first thing, before their first
// picture.
void KeepFreedPicturesInHeap();
