// Kadenzo's entry point: builds the program context and runs it.
int main() { return 0; }
