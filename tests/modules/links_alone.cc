// Linked with one whole module library and the modules it declares below it; that it
// links at all is the check.
int main() {
  return 0;
}
