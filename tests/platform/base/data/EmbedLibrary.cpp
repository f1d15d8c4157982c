// A library that carries a resource of its own, so tests see rows travel from a
// static library into the program that links it.
int EmbedLibraryMarker() { return 1; }
