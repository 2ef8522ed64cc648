// The least that the game's start-up must do on X11: an 800 by 600 window with a GLX context
// of the game's pixel format (8 bits of red, green and blue, 16 of depth, double buffered,
// on a visual of the screen's depth), shown, cleared once and presented once. The start-up
// benchmark times it to the line "presented", as it times the game.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>

namespace {

int Attribute(Display* display, GLXFBConfig config, int attribute) {
    int value = 0;
    glXGetFBConfigAttrib(display, config, attribute, &value);
    return value;
}

GLXFBConfig ChooseConfig(Display* display) {
    const int attributes[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE,
                              GLX_RGBA_BIT, GLX_X_VISUAL_TYPE, GLX_TRUE_COLOR, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                              GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16, GLX_DOUBLEBUFFER, True, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    GLXFBConfig chosen = nullptr;
    for (int i = 0; i < count && chosen == nullptr; ++i) {
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[i]);
        if (visual != nullptr && visual->depth == DefaultDepth(display, DefaultScreen(display)) &&
            Attribute(display, configs[i], GLX_RED_SIZE) == 8 && Attribute(display, configs[i], GLX_GREEN_SIZE) == 8 &&
            Attribute(display, configs[i], GLX_BLUE_SIZE) == 8) {
            chosen = configs[i];
        }
        if (visual != nullptr) {
            XFree(visual);
        }
    }
    if (configs != nullptr) {
        XFree(configs);
    }
    return chosen;
}

// A frame presented before the window is mapped would be shown nowhere.
void WaitUntilMapped(Display* display, Window window) {
    XEvent event;
    do {
        XWindowEvent(display, window, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
}

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const GLXFBConfig config = ChooseConfig(display);
    XVisualInfo* visual = config != nullptr ? glXGetVisualFromFBConfig(display, config) : nullptr;
    if (visual == nullptr) {
        std::fprintf(stderr, "no frame buffer configuration of the game's format\n");
        return 1;
    }
    const Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes attributes = {};
    attributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    attributes.event_mask = StructureNotifyMask;
    const Window window = XCreateWindow(display, root, 0, 0, 800, 600, 0, visual->depth, InputOutput, visual->visual,
                                        CWColormap | CWEventMask, &attributes);
    XStoreName(display, window, "Bare window and context");
    XMapWindow(display, window);
    WaitUntilMapped(display, window);

    const GLXContext context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    glXMakeCurrent(display, window, context);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glXSwapBuffers(display, window);
    std::puts("presented");
    std::fflush(stdout);

    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context);
    XDestroyWindow(display, window);
    XFree(visual);
    XCloseDisplay(display);
    return 0;
}
