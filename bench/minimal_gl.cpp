// The floor for bench_launch: the least program that gets to the first frame
// the way the game does. It opens the same kind of surface (SDL's offscreen
// driver headless, an X window otherwise) with the game's GL ES 2 context
// attributes, clears it, draws one textured quad, presents it and finishes
// (glFinish). It links SDL2 and GL ES 2 only.
//
//     bench_minimal_gl [--window] [--memory | --redraw SECONDS]
//
// Prints the milliseconds of the steady clock (the one bench_launch reads)
// at each of bench_launch's steps, one a line; the steps it has none of
// (the host, the game's launch) repeat the step before.
//
// With --memory it is the floor of bench/memory.sh instead: after the first
// frame it uploads one 1024 x 768 picture, draws it over 60 frames and
// prints its resident memory (anonymous and file-backed) and its peak.
//
// With --redraw it is the floor of bench/idle.sh: the window at 1280 x 720
// shows one picture of its size, redrawn whole at 60 frames a second for
// SECONDS.
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double wallMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// One quad over the middle of the surface, sampling a 2 x 2 texture.
bool drawQuad() {
    const char* vs =
        "attribute vec2 a_pos; attribute vec2 a_uv; varying vec2 v_uv;\n"
        "void main() { v_uv = a_uv; gl_Position = vec4(a_pos, 0.0, 1.0); }\n";
    const char* fs =
        "precision mediump float; varying vec2 v_uv; uniform sampler2D u_tex;\n"
        "void main() { gl_FragColor = texture2D(u_tex, v_uv); }\n";
    GLuint prog = glCreateProgram();
    glAttachShader(prog, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(prog, compile(GL_FRAGMENT_SHADER, fs));
    glBindAttribLocation(prog, 0, "a_pos");
    glBindAttribLocation(prog, 1, "a_uv");
    glLinkProgram(prog);
    GLint linked = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &linked);
    if (!linked) return false;
    glUseProgram(prog);

    const unsigned char texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glUniform1i(glGetUniformLocation(prog, "u_tex"), 0);

    const float quad[] = {-0.5f, -0.5f, 0, 1, 0.5f, -0.5f, 1, 1, -0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 1, 0};
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), quad);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), quad + 2);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    return glGetError() == GL_NO_ERROR;
}

// What a program that shows one full-size picture holds: the picture
// uploaded (then let go of, as the game does) and drawn for a second.
void drawPictureFrames(SDL_Window* w) {
    const int pw = 1024, ph = 768;
    std::vector<unsigned char> texels(size_t(pw) * ph * 4);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<unsigned char>(i * 7);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    texels = {};
    texels.shrink_to_fit();
    for (int f = 0; f < 60; ++f) {
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        SDL_GL_SwapWindow(w);
    }
    glFinish();
}

// One full-window picture, drawn whole each 1/60 s for `seconds`.
void redrawWhole(SDL_Window* w, double seconds) {
    const int pw = 1280, ph = 720;
    SDL_SetWindowSize(w, pw, ph);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    glViewport(0, 0, dw, dh);
    std::vector<unsigned char> texels(size_t(pw) * ph * 4);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<unsigned char>(i * 7);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    const float quad[] = {-1, -1, 0, 1, 1, -1, 1, 1, -1, 1, 0, 0, 1, 1, 1, 0};
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), quad);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), quad + 2);
    const double start = wallMs();
    for (int f = 0; wallMs() - start < seconds * 1000; ++f) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        SDL_GL_SwapWindow(w);
        const double due = start + (f + 1) * 1000.0 / 60;
        if (due > wallMs()) SDL_Delay(Uint32(due - wallMs()));
    }
}

void printMemory(bool window) {
    double rss = 0, anon = 0, kb = 0;
    char key[64], line[256];
    if (FILE* f = std::fopen("/proc/self/smaps_rollup", "r")) {
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "%63s %lf", key, &kb) == 2) {
                if (std::strcmp(key, "Rss:") == 0) rss = kb / 1024;
                if (std::strcmp(key, "Anonymous:") == 0) anon = kb / 1024;
            }
        std::fclose(f);
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("floor (%s): resident %.1f MB (anonymous %.1f, file-backed %.1f), peak %.1f MB\n",
                window ? "window" : "headless", rss, anon, rss - anon, double(ru.ru_maxrss) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    double mainReached = wallMs();
    bool window = false, memory = false;
    double redraw = 0;
    for (int i = 1; i < argc; ++i) {
        window = window || std::strcmp(argv[i], "--window") == 0;
        memory = memory || std::strcmp(argv[i], "--memory") == 0;
        if (std::strcmp(argv[i], "--redraw") == 0 && i + 1 < argc) redraw = std::atof(argv[++i]);
    }
    if (!window) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "bench_minimal_gl: no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!window) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* w =
        SDL_CreateWindow("Lovrelle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768, flags);
    SDL_GLContext ctx = w ? SDL_GL_CreateContext(w) : nullptr;
    if (!ctx) {
        std::fprintf(stderr, "bench_minimal_gl: no GL ES 2 context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(w, ctx);
    SDL_GL_SetSwapInterval(0);
    const double context = wallMs();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    glViewport(0, 0, dw, dh);
    if (!drawQuad()) {
        std::fprintf(stderr, "bench_minimal_gl: the quad did not draw\n");
        return 1;
    }
    SDL_GL_SwapWindow(w);
    glFinish();
    const double drawn = wallMs();
    if (redraw > 0) {
        redrawWhole(w, redraw);
        return 0;
    }
    if (memory) {
        drawPictureFrames(w);
        printMemory(window);
        return 0;
    }
    std::printf("%.3f\n%.3f\n%.3f\n%.3f\n%.3f\n", mainReached, mainReached, context, context, drawn);
    return 0;
}
