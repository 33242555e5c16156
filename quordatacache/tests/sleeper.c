/* A program that waits until it is terminated; the process-kill test starts it. */
#include <windows.h>

int main(void) {
    Sleep(INFINITE);
    return 3;
}
