// Linked with one layer of the code whole and the layers below it: it
// builds only while no code of that layer calls into a layer above.
int main() { return 0; }
