/* A module that needs a function no runtime offers, so it cannot be loaded. */
int NoSuchRuntimeFunction(void);

int VerifyScreenSavePwd(void *window) {
    return NoSuchRuntimeFunction();
}
