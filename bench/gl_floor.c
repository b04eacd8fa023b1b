/* The floor for the memory figures: a minimal SDL + GL ES 2 program that
 * opens what the game opens (a 1280 x 720 window, or SDL's offscreen
 * driver), compiles one textured shader, uploads one 1024 x 768 picture
 * and draws it for 60 frames, then prints its resident memory (anonymous
 * and file-backed) and its peak. Built and run by bench/memory.sh:
 *
 *     cc bench/gl_floor.c $(sdl2-config --cflags --libs) -lGLESv2
 *     ./a.out [window|headless]
 */
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

/* The NULL length array tells GL that the text is zero-terminated. */
static GLuint shader(GLenum type, const char* text) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &text, NULL);
    glCompileShader(s);
    return s;
}

int main(int argc, char** argv) {
    const int headless = argc > 1 && strcmp(argv[1], "headless") == 0;
    /* SDL picks its video driver inside SDL_Init, so the hint has to come first. */
    if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    /* These attributes apply to windows and contexts created afterwards, so they precede both. */
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* win = SDL_CreateWindow("floor", 0, 0, 1280, 720,
                                       SDL_WINDOW_OPENGL | (headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN));
    /* A failed window leaves ctx NULL too, so the one check below covers both failures. */
    SDL_GLContext ctx = win ? SDL_GL_CreateContext(win) : NULL;
    if (!ctx) return 1;
    GLuint prog = glCreateProgram();
    /* The vertex shader derives uv from the position: p = -1 gives 0 and p = 1 gives 1, so the
       picture spans the whole surface. */
    glAttachShader(prog, shader(GL_VERTEX_SHADER,
                                "attribute vec2 p; varying vec2 uv;"
                                "void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }"));
    glAttachShader(prog, shader(GL_FRAGMENT_SHADER,
                                "precision mediump float; varying vec2 uv; uniform sampler2D t;"
                                "void main() { gl_FragColor = texture2D(t, uv); }"));
    /* A binding takes effect only at the next link; index 0 is the one the vertex array uses
       below. */
    glBindAttribLocation(prog, 0, "p");
    glLinkProgram(prog);
    glUseProgram(prog);
    const int w = 1024, h = 768;
    unsigned char* px = malloc((size_t)w * h * 4);
    /* Writing all 3,145,728 bytes makes the pages resident, as a decoded picture's would be. */
    for (size_t i = 0; i < (size_t)w * h * 4; ++i) px[i] = (unsigned char)(i * 7);
    GLuint tex;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    /* The default filter expects mipmaps; with only level 0 uploaded, the texture would be
       incomplete and sample as black. */
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    /* glTexImage2D has taken its own copy by the time it returns. */
    free(px);
    static const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    /* No buffer object is bound, so GL reads quad from this program's memory at each draw, and the
       array must outlive the loop. */
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glEnableVertexAttribArray(0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int f = 0; f < 60; ++f) {
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        SDL_GL_SwapWindow(win);
    }
    /* Waits for the queued drawing, so that the figures are read after the driver has done its
       work. */
    glFinish();
    double rss = 0, anon = 0, kb;
    char key[64];
    /* If the file cannot be opened, the loop is skipped and both figures stay 0. */
    FILE* f = fopen("/proc/self/smaps_rollup", "r");
    char line[256];
    while (f && fgets(line, sizeof line, f))
        if (sscanf(line, "%63s %lf", key, &kb) == 2) {
            /* The kernel reports kB, so 51200 becomes 50 MB. */
            if (strcmp(key, "Rss:") == 0) rss = kb / 1024;
            if (strcmp(key, "Anonymous:") == 0) anon = kb / 1024;
        }
    if (f) fclose(f);
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    /* File-backed is what remains of the resident memory once the anonymous part is taken off;
       ru_maxrss is in kB on Linux. */
    printf("floor (%s): resident %.1f MB (anonymous %.1f, file-backed %.1f), peak %.1f MB\n",
           headless ? "headless" : "window", rss, anon, rss - anon, ru.ru_maxrss / 1024.0);
    return 0;
}
