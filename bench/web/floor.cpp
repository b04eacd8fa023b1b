// The browser floor: the least SDL2 + GL ES 2 program built as the game is
// (the same emcc, the same static SDL2 and SDL2_image): it decodes the
// splash's picture from its preloaded file and draws it over the whole
// canvas every animation frame. The page marks its first drawn frame
// ("floor-first-frame") and counts frames (window.floorFrames).
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

namespace {

// Filled in by main() and read by frame(), which the browser calls after main() has returned, so
// these can't be locals.
SDL_Window* gWindow = nullptr;
GLuint gProgram = 0;
int gFrames = 0;

GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// Uses the program, texture and vertex buffer that main() left bound; nothing here binds them
// again. The canvas is resized to its CSS size on every frame, so the picture follows the page's
// layout, with fractions of a pixel cut off.
void frame() {
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    emscripten_set_canvas_element_size("#canvas", int(w), int(h));
    glViewport(0, 0, int(w), int(h));
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(gWindow);
    // Counted after the swap and before the test, so the mark is set once, when the count turns 1.
    if (++gFrames == 1) EM_ASM({ performance.mark('floor-first-frame'); });
    EM_ASM({ window.floorFrames = $0; }, gFrames);
}

}  // namespace

int main() {
    SDL_Init(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    gWindow = SDL_CreateWindow("floor", 0, 0, 1280, 720, SDL_WINDOW_OPENGL);
    SDL_GL_CreateContext(gWindow);
    SDL_Surface* loaded = IMG_Load("/splash.png");
    // This packed format puts the bytes in memory as R, G, B, A on a little-endian machine, which
    // is the layout the GL_RGBA upload below reads.
    SDL_Surface* pic = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
    // The v coordinate is flipped: the top edge, y = 1, gives v = 0, the first row of the picture.
    const char* vs =
        "attribute vec2 a_pos; varying vec2 v_uv;\n"
        "void main() { v_uv = vec2(a_pos.x * 0.5 + 0.5, 0.5 - a_pos.y * 0.5); gl_Position = vec4(a_pos, 0.0, "
        "1.0); }\n";
    const char* fs =
        "precision mediump float; varying vec2 v_uv; uniform sampler2D u_tex;\n"
        "void main() { gl_FragColor = texture2D(u_tex, v_uv); }\n";
    gProgram = glCreateProgram();
    glAttachShader(gProgram, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(gProgram, compile(GL_FRAGMENT_SHADER, fs));
    // A binding takes effect only at the next link, so this comes before it. Index 0 is the one
    // the vertex array calls below use.
    glBindAttribLocation(gProgram, 0, "a_pos");
    glLinkProgram(gProgram);
    glUseProgram(gProgram);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL ES 2 samples a picture whose sides are not powers of two only with clamped edges and a
    // filter without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (pic)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pic->w, pic->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pic->pixels);
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GLuint vbo = 0;
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // A rate of 0 follows the browser's animation frames. With false the call returns at once,
    // main() ends and frame() goes on being called.
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
