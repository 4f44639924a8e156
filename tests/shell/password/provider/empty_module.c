/* A module that loads but offers none of the entries a caller looks for. */
int TestModuleWithoutEntries(void) {
    return 0;
}
