/* A stand-in for libXinerama.so.1, for the tests that need several monitors side by side under
 * Wine: with UseXRandR=N, Wine's X11 driver asks Xinerama for the monitors, and this library
 * answers with the heads a test chose. The heads are read, at every question, from the file
 * named by TENEBRYX_XINERAMA_HEADS: one head a line, "WIDTHxHEIGHT+X+Y" (the first is the
 * primary monitor). Without the variable or the file, or with no head in it, Xinerama is said
 * to be inactive and Wine sees one monitor covering the screen.
 *
 * Built with the native C compiler (it is loaded by Wine's Unix side, not by Windows code). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
    int screen_number;
    short x_org;
    short y_org;
    short width;
    short height;
} XineramaScreenInfo;

/* The X library's allocator frees what XineramaQueryScreens returns (XFree); it is malloc. */
enum { MAX_HEADS = 16 };

static int read_heads(XineramaScreenInfo* heads) {
    const char* path = getenv("TENEBRYX_XINERAMA_HEADS");
    FILE* file;
    char line[128];
    int count = 0;
    if (!path || !*path) return 0;
    file = fopen(path, "r");
    if (!file) return 0;
    while (count < MAX_HEADS && fgets(line, sizeof line, file)) {
        int width, height, x, y;
        if (sscanf(line, "%dx%d+%d+%d", &width, &height, &x, &y) != 4) continue;
        if (width <= 0 || height <= 0) continue;
        heads[count].screen_number = count;
        heads[count].x_org = (short)x;
        heads[count].y_org = (short)y;
        heads[count].width = (short)width;
        heads[count].height = (short)height;
        ++count;
    }
    fclose(file);
    return count;
}

int XineramaQueryExtension(void* display, int* event_base, int* error_base) {
    (void)display;
    if (event_base) *event_base = 0;
    if (error_base) *error_base = 0;
    return 1;
}

int XineramaQueryVersion(void* display, int* major, int* minor) {
    (void)display;
    if (major) *major = 1;
    if (minor) *minor = 1;
    return 1;
}

int XineramaIsActive(void* display) {
    XineramaScreenInfo heads[MAX_HEADS];
    (void)display;
    return read_heads(heads) > 0;
}

XineramaScreenInfo* XineramaQueryScreens(void* display, int* number) {
    XineramaScreenInfo heads[MAX_HEADS];
    XineramaScreenInfo* copy;
    const int count = read_heads(heads);
    (void)display;
    if (number) *number = 0;
    if (count == 0) return NULL;
    copy = malloc(sizeof heads[0] * (size_t)count);
    if (!copy) return NULL;
    memcpy(copy, heads, sizeof heads[0] * (size_t)count);
    if (number) *number = count;
    return copy;
}
