/* The GLFW peer of timer_zel: one window, its first frame, then a loop that
 * waits for events until the next 16 ms deadline and counts a tick at each;
 * it prints its ticks on close. */
#include <GLFW/glfw3.h>
#include <stdio.h>

int main(void)
{
    if (!glfwInit()) return 1;
    GLFWwindow *window = glfwCreateWindow(250, 300, "Timer Bench", NULL, NULL);
    if (!window) return 1;
    glfwSetWindowPos(window, 100, 100);
    glfwMakeContextCurrent(window);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
    long ticks = 0;
    double due = glfwGetTime() + 0.016;
    while (!glfwWindowShouldClose(window)) {
        double now = glfwGetTime();
        if (now >= due) {
            ++ticks;
            due += 0.016;
            if (due <= now) due = now + 0.016;
        }
        glfwWaitEventsTimeout(due - now > 0 ? due - now : 0);
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    printf("ticks %ld\n", ticks);
    return 0;
}
