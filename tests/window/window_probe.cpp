// Measures the program's window from outside, as the X server sees it:
//
//   window_probe start PROGRAM ARGS...  starts the program and prints the milliseconds from the
//                                       start to the window being mapped and to its first
//                                       picture, then ends the program (SIGTERM)
//   window_probe answer NAME COUNT KEY KEY...
//                                       in the mapped window titled NAME (a message may follow
//                                       the name after " - "), COUNT times a key
//                                       press (the keys given in turn, by X keysym name, with a
//                                       quiet spell before each) and a pointer move, and prints
//                                       the milliseconds from each to the window's next drawing
//   window_probe drawings NAME SECONDS  prints how often the window drew in that time
//
// Drawing is seen through the DAMAGE extension, input is made through XTEST. Times are of the
// steady clock, taken just before the request leaves and as the event arrives.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Windows go away under us while the program sets up its own; those errors mean nothing here.
int ignore_error(Display*, XErrorEvent*) { return 0; }

struct DamageExtension {
  int event_base = 0;
  int error_base = 0;
};

std::optional<DamageExtension> damage_extension(Display* display) {
  DamageExtension d;
  if (!XDamageQueryExtension(display, &d.event_base, &d.error_base)) return std::nullopt;
  return d;
}

// The next event, or none when the milliseconds run out.
std::optional<XEvent> next_event(Display* display, double timeout_ms) {
  Clock::time_point start = Clock::now();
  for (;;) {
    if (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      return event;
    }
    double left = timeout_ms - ms_since(start);
    if (left <= 0) return std::nullopt;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left) + 1);
  }
}

bool is_damage(const DamageExtension& d, const XEvent& event) { return event.type == d.event_base + XDamageNotify; }

int start(Display* display, const DamageExtension& d, char** argv) {
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  Clock::time_point t0 = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    execvp(argv[0], argv);
    std::perror("window_probe: exec");
    _exit(127);
  }
  std::optional<double> mapped_ms;
  std::optional<double> drawn_ms;
  std::vector<Window> created;
  Window shown = 0;
  while (!drawn_ms) {
    std::optional<XEvent> event = next_event(display, 20000 - ms_since(t0));
    if (!event) break;
    if (event->type == CreateNotify && !event->xcreatewindow.override_redirect) {
      // Watched from its creation, so that no drawing before the map goes unseen.
      XDamageCreate(display, event->xcreatewindow.window, XDamageReportNonEmpty);
      created.push_back(event->xcreatewindow.window);
    } else if (event->type == MapNotify && !event->xmap.override_redirect && !mapped_ms) {
      mapped_ms = ms_since(t0);
      shown = event->xmap.window;
    } else if (is_damage(d, *event) && mapped_ms &&
               reinterpret_cast<XDamageNotifyEvent*>(&*event)->drawable == shown) {
      drawn_ms = ms_since(t0);
    }
  }
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  if (!mapped_ms || !drawn_ms) {
    std::fprintf(stderr, "window_probe: no window was %s within 20 s\n", mapped_ms ? "drawn" : "mapped");
    return 1;
  }
  std::printf("mapped %.2f drawn %.2f\n", *mapped_ms, *drawn_ms);
  return 0;
}

// The window's title is NAME, or NAME and a message after " - ".
bool titled(const std::string& title, const std::string& name) {
  return title == name || title.rfind(name + " - ", 0) == 0;
}

std::optional<Window> find_window(Display* display, Window under, const char* name) {
  Window root_return, parent;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, under, &root_return, &parent, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* title = nullptr;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
        XFetchName(display, children[i], &title) && title != nullptr && titled(title, name)) {
      found = children[i];
    }
    if (title != nullptr) XFree(title);
    if (!found) found = find_window(display, children[i], name);
  }
  if (children != nullptr) XFree(children);
  return found;
}

// Waits for the window's next drawing; answers its milliseconds after t0, or none within 2 s.
std::optional<double> drawing_after(Display* display, const DamageExtension& d, XserverRegion damage, Clock::time_point t0) {
  for (;;) {
    std::optional<XEvent> event = next_event(display, 2000 - ms_since(t0));
    if (!event) return std::nullopt;
    if (!is_damage(d, *event)) continue;
    double ms = ms_since(t0);
    XDamageSubtract(display, damage, None, None);
    return ms;
  }
}

// Lets the window go quiet: whatever it draws meanwhile is taken and forgotten.
void quiet_spell(Display* display, XserverRegion damage, int ms) {
  Clock::time_point start = Clock::now();
  while (ms_since(start) < ms) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    usleep(20000);
  }
  XDamageSubtract(display, damage, None, None);
  XSync(display, False);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }
}

int answer(Display* display, const DamageExtension& d, const char* name, int count, std::vector<KeyCode> keys) {
  std::optional<Window> window = find_window(display, DefaultRootWindow(display), name);
  if (!window) {
    std::fprintf(stderr, "window_probe: no mapped window titled %s\n", name);
    return 1;
  }
  XserverRegion damage = XDamageCreate(display, *window, XDamageReportNonEmpty);
  XSetInputFocus(display, *window, RevertToParent, CurrentTime);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, *window, &attributes);
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    quiet_spell(display, damage, 300);
    KeyCode key = keys[static_cast<size_t>(i) % keys.size()];
    Clock::time_point t0 = Clock::now();
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XFlush(display);
    std::optional<double> key_ms = drawing_after(display, d, damage, t0);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XFlush(display);

    quiet_spell(display, damage, 300);
    // Across the drawing area's middle, a few pixels away from where the pointer is: the cursor
    // follows.
    Window child, root;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(display, *window, &root, &child, &root_x, &root_y, &x, &y, &mask);
    x = attributes.width / 2 + (x == attributes.width / 2 + 8 ? -8 : 8);
    y = attributes.height / 2;
    XTranslateCoordinates(display, *window, DefaultRootWindow(display), x, y, &root_x, &root_y, &child);
    t0 = Clock::now();
    XTestFakeMotionEvent(display, DefaultScreen(display), root_x, root_y, CurrentTime);
    XFlush(display);
    std::optional<double> move_ms = drawing_after(display, d, damage, t0);
    if (!key_ms || !move_ms) ++failures;
    std::printf("key %.3f move %.3f\n", key_ms.value_or(-1.0), move_ms.value_or(-1.0));
    std::fflush(stdout);
  }
  return failures == 0 ? 0 : 1;
}

// Counts the window's drawings over the seconds given.
int drawings(Display* display, const DamageExtension& d, const char* name, double seconds) {
  std::optional<Window> window = find_window(display, DefaultRootWindow(display), name);
  if (!window) {
    std::fprintf(stderr, "window_probe: no mapped window titled %s\n", name);
    return 1;
  }
  XserverRegion damage = XDamageCreate(display, *window, XDamageReportNonEmpty);
  // What the server reports of the window as the watch begins is no drawing.
  quiet_spell(display, damage, 0);
  Clock::time_point start = Clock::now();
  int count = 0;
  for (;;) {
    std::optional<XEvent> event = next_event(display, seconds * 1000 - ms_since(start));
    if (!event) break;
    if (!is_damage(d, *event)) continue;
    ++count;
    XDamageSubtract(display, damage, None, None);
  }
  std::printf("%d\n", count);
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: window_probe start PROGRAM ARGS...\n"
               "       window_probe answer NAME COUNT KEYSYM...\n"
               "       window_probe drawings NAME SECONDS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "window_probe: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignore_error);
  std::optional<DamageExtension> d = damage_extension(display);
  int event_base, error_base, major, minor;
  if (!d || !XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "window_probe: the display has no DAMAGE or XTEST extension\n");
    return 1;
  }
  std::string command = argv[1];
  if (command == "start") return start(display, *d, argv + 2);
  if (command == "drawings" && argc == 4) return drawings(display, *d, argv[2], std::atof(argv[3]));
  if (command == "answer" && argc >= 5) {
    std::vector<KeyCode> keys;
    for (int i = 4; i < argc; ++i) {
      KeySym sym = XStringToKeysym(argv[i]);
      KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
      if (code == 0) {
        std::fprintf(stderr, "window_probe: no key %s\n", argv[i]);
        return 2;
      }
      keys.push_back(code);
    }
    return answer(display, *d, argv[2], std::atoi(argv[3]), keys);
  }
  return usage();
}
