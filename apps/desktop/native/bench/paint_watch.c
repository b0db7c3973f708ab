/* Watches a window's pixels until what it shows has settled, and says when that
 * picture first appeared: the moment a user sees the finished page.
 *
 *   paint_watch [options] -- COMMAND [ARGS...]   launch COMMAND, watch its window
 *   paint_watch [options] --window ID            watch a window that is already there
 *
 *   --settle MS      the picture is final once it stays the same for MS (default 1000)
 *   --timeout MS     give up after MS (default 30000)
 *   --tolerance PX   frames differing in at most PX pixels count as the same
 *                    (default 200: a blinking text caret)
 *   --ignore-top PX  only the rows below the top PX tell whether a frame is blank: a
 *                    window whose menu bar is drawn before its page (default 0)
 *   --min-content PX a frame is blank while fewer than PX of those pixels differ from
 *                    the first one (default 200); a larger figure lets a page's
 *                    loading line pass for blank
 *   --ppm FILE       write the final picture there (binary PPM)
 *   --keep           leave the launched program running (default: end its tree)
 *   --trace          tell on standard error each time the picture changes
 *
 * Prints one line:
 *   PAINTED window=ID width=W height=H mapped_ms=A first_ms=B painted_ms=C frames=N
 *           [pss_kb=P rss_kb=R procs=K]
 * with times counted from the launch (or from the start of watching). first_ms is
 * the first frame that was not blank; painted_ms the first frame of the
 * final picture. With a launched COMMAND the memory of its whole process tree
 * (the program and every process below it: WebKit's web and network processes)
 * is read from /proc once the picture has settled. Exit status 0; 3 when the
 * window stayed blank or never settled; 2 for usage and launch errors.
 *
 * Frames are read with MIT-SHM's XShmGetImage, so it needs an X server without a compositor
 * (Xvfb) and the window unobscured. */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static int x_failed;

static int on_x_error(Display* dpy, XErrorEvent* event) {
  (void)dpy;
  (void)event;
  x_failed = 1;
  return 0;
}

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec * 1000.0 + (double)ts.tv_nsec / 1e6;
}

static void sleep_ms(int ms) {
  struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
  nanosleep(&ts, NULL);
}

/* ---- the process tree ---- */

static pid_t parent_of(pid_t pid) {
  char path[64], text[512];
  snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  size_t n = fread(text, 1, sizeof text - 1, f);
  fclose(f);
  text[n] = '\0';
  /* "pid (comm) state ppid ...": comm may hold spaces and parentheses. */
  char* end = strrchr(text, ')');
  int ppid = -1;
  if (!end || sscanf(end + 1, " %*c %d", &ppid) != 1) return -1;
  return (pid_t)ppid;
}

/* root and every process below it, into out (at most cap); the count. */
static int tree_of(pid_t root, pid_t* out, int cap) {
  int count = 0;
  out[count++] = root;
  for (int grew = 1; grew;) {
    grew = 0;
    DIR* proc = opendir("/proc");
    if (!proc) break;
    for (struct dirent* e; (e = readdir(proc)) != NULL;) {
      if (!isdigit((unsigned char)e->d_name[0])) continue;
      pid_t pid = (pid_t)atoi(e->d_name), parent = parent_of(pid);
      int known = 0, parent_known = 0;
      for (int i = 0; i < count; ++i) {
        if (out[i] == pid) known = 1;
        if (out[i] == parent) parent_known = 1;
      }
      if (!known && parent_known && count < cap) {
        out[count++] = pid;
        grew = 1;
      }
    }
    closedir(proc);
  }
  return count;
}

static long rollup_field(pid_t pid, const char* field) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)pid);
  FILE* f = fopen(path, "r");
  if (!f) return 0;
  long value = 0;
  size_t len = strlen(field);
  while (fgets(line, sizeof line, f)) {
    if (strncmp(line, field, len) == 0 && line[len] == ':') {
      value = atol(line + len + 1);
      break;
    }
  }
  fclose(f);
  return value;
}

/* Ends the launched program and everything it started; orphans come back to us
 * (child subreaper), so nothing is left behind for the next run. */
static void end_tree(pid_t root) {
  pid_t tree[256];
  int n = tree_of(root, tree, 256);
  kill(root, SIGTERM);
  double until = now_ms() + 5000;
  while (now_ms() < until) {
    pid_t done = waitpid(-1, NULL, WNOHANG);
    if (done < 0 && errno == ECHILD) return;
    if (done <= 0) sleep_ms(20);
  }
  for (int i = 0; i < n; ++i) kill(tree[i], SIGKILL);
  while (waitpid(-1, NULL, 0) > 0) {
  }
}

/* ---- the window ---- */

static long window_pid(Display* dpy, Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = NULL;
  long pid = -1;
  Atom wm_pid = XInternAtom(dpy, "_NET_WM_PID", False);
  if (XGetWindowProperty(dpy, w, wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data && count == 1)
    pid = (long)*(unsigned long*)data;
  if (data) XFree(data);
  return pid;
}

/* A shown top-level window (at least 200×200) of a process of the launched tree. */
static Window find_window(Display* dpy, pid_t root) {
  Window root_win, parent, *children = NULL;
  unsigned int count = 0;
  Window found = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root_win, &parent, &children, &count)) return 0;
  pid_t tree[256];
  int n = tree_of(root, tree, 256);
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable || a.width < 200 || a.height < 200)
      continue;
    long pid = window_pid(dpy, children[i]);
    for (int k = 0; k < n; ++k)
      if (tree[k] == pid) found = children[i];
  }
  if (children) XFree(children);
  return found;
}

typedef struct {
  int width, height;
  uint32_t* pixels; /* 0x00RRGGBB */
} Frame;

/* The shared-memory image frames are read into (MIT-SHM: a copy of a whole window
 * costs under a millisecond, against tens over the socket on a busy machine). */
typedef struct {
  XImage* image;
  XShmSegmentInfo segment;
  int width, height;
} Grabber;

static void drop_image(Display* dpy, Grabber* g) {
  if (!g->image) return;
  XShmDetach(dpy, &g->segment);
  XDestroyImage(g->image);
  shmdt(g->segment.shmaddr);
  g->image = NULL;
}

static int make_image(Display* dpy, Grabber* g, const XWindowAttributes* a) {
  drop_image(dpy, g);
  g->image = XShmCreateImage(dpy, a->visual, (unsigned)a->depth, ZPixmap, NULL, &g->segment, (unsigned)a->width,
                             (unsigned)a->height);
  if (!g->image) return 0;
  g->segment.shmid = shmget(IPC_PRIVATE, (size_t)g->image->bytes_per_line * (size_t)g->image->height, IPC_CREAT | 0600);
  if (g->segment.shmid < 0) {
    XDestroyImage(g->image);
    g->image = NULL;
    return 0;
  }
  g->segment.shmaddr = g->image->data = shmat(g->segment.shmid, NULL, 0);
  g->segment.readOnly = False;
  XShmAttach(dpy, &g->segment);
  XSync(dpy, False);
  shmctl(g->segment.shmid, IPC_RMID, NULL); /* gone once both sides detach */
  g->width = a->width;
  g->height = a->height;
  return 1;
}

static int grab(Display* dpy, Grabber* g, Window w, Frame* frame) {
  XWindowAttributes a;
  x_failed = 0;
  if (!XGetWindowAttributes(dpy, w, &a) || x_failed) return 0;
  if ((!g->image || g->width != a.width || g->height != a.height) && !make_image(dpy, g, &a)) return 0;
  if (!XShmGetImage(dpy, w, g->image, 0, 0, AllPlanes)) return 0;
  XSync(dpy, False);
  if (x_failed) return 0;
  if (frame->width != a.width || frame->height != a.height) {
    free(frame->pixels);
    frame->width = a.width;
    frame->height = a.height;
    frame->pixels = malloc((size_t)a.width * (size_t)a.height * sizeof(uint32_t));
  }
  XImage* image = g->image;
  for (int y = 0; y < a.height; ++y) {
    uint32_t* row = frame->pixels + (size_t)y * (size_t)a.width;
    if (image->bits_per_pixel == 32) {
      const uint32_t* from = (const uint32_t*)(const void*)(image->data + (size_t)y * (size_t)image->bytes_per_line);
      for (int x = 0; x < a.width; ++x) row[x] = from[x] & 0xffffffu;
    } else {
      for (int x = 0; x < a.width; ++x) row[x] = (uint32_t)XGetPixel(image, x, y) & 0xffffffu;
    }
  }
  return 1;
}

/* Pixels that differ, counting no further than limit + 1. */
static long differing(const Frame* a, const Frame* b, long limit) {
  if (a->width != b->width || a->height != b->height) return limit + 1;
  long n = 0;
  size_t total = (size_t)a->width * (size_t)a->height;
  for (size_t i = 0; i < total && n <= limit; ++i) n += a->pixels[i] != b->pixels[i];
  return n;
}

/* Whether the frame below its top rows (a menu bar) has fewer than `content` pixels
 * of another colour than its first one there: a page not painted yet, or one that
 * shows no more than a loading line. */
static int blank(const Frame* f, int top, long content) {
  if (top >= f->height) top = 0;
  size_t total = (size_t)f->width * (size_t)f->height, start = (size_t)top * (size_t)f->width;
  long other = 0;
  for (size_t i = start + 1; i < total && other < content; ++i) other += f->pixels[i] != f->pixels[start];
  return other < content;
}

static void copy_frame(Frame* to, const Frame* from) {
  if (to->width != from->width || to->height != from->height) {
    free(to->pixels);
    to->width = from->width;
    to->height = from->height;
    to->pixels = malloc((size_t)from->width * (size_t)from->height * sizeof(uint32_t));
  }
  memcpy(to->pixels, from->pixels, (size_t)from->width * (size_t)from->height * sizeof(uint32_t));
}

static void write_ppm(const char* file, const Frame* f) {
  FILE* out = fopen(file, "wb");
  if (!out) return;
  fprintf(out, "P6\n%d %d\n255\n", f->width, f->height);
  size_t total = (size_t)f->width * (size_t)f->height;
  for (size_t i = 0; i < total; ++i) {
    unsigned char rgb[3] = {(unsigned char)(f->pixels[i] >> 16), (unsigned char)(f->pixels[i] >> 8),
                            (unsigned char)f->pixels[i]};
    fwrite(rgb, 1, 3, out);
  }
  fclose(out);
}

static int usage(void) {
  fprintf(stderr,
          "usage: paint_watch [--settle MS] [--timeout MS] [--tolerance PX] [--ignore-top PX] [--min-content PX] "
          "[--ppm FILE] [--keep] "
          "[--trace] "
          "(--window ID | -- COMMAND [ARGS...])\n");
  return 2;
}

int main(int argc, char** argv) {
  long settle = 1000, timeout = 30000, tolerance = 200, top = 0, content = 200;
  const char* ppm = NULL;
  int keep = 0, trace = 0;
  Window window = 0;
  char** command = NULL;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (strcmp(arg, "--") == 0) {
      command = argv + i + 1;
      break;
    }
    if (strcmp(arg, "--keep") == 0 || strcmp(arg, "--trace") == 0) {
      *(arg[2] == 'k' ? &keep : &trace) = 1;
      continue;
    }
    if (i + 1 >= argc) return usage();
    const char* value = argv[++i];
    if (strcmp(arg, "--settle") == 0)
      settle = atol(value);
    else if (strcmp(arg, "--timeout") == 0)
      timeout = atol(value);
    else if (strcmp(arg, "--tolerance") == 0)
      tolerance = atol(value);
    else if (strcmp(arg, "--min-content") == 0)
      content = atol(value);
    else if (strcmp(arg, "--ignore-top") == 0)
      top = atol(value);
    else if (strcmp(arg, "--ppm") == 0)
      ppm = value;
    else if (strcmp(arg, "--window") == 0)
      window = (Window)strtoul(value, NULL, 0);
    else
      return usage();
  }
  if ((window == 0) == (command == NULL || *command == NULL)) return usage();

  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "paint_watch: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(on_x_error);

  pid_t child = 0;
  const double t0 = now_ms();
  if (command) {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    child = fork();
    if (child == 0) {
      execvp(command[0], command);
      fprintf(stderr, "paint_watch: cannot start %s: %s\n", command[0], strerror(errno));
      _exit(127);
    }
    if (child < 0) return 2;
  }
  const double deadline = t0 + (double)timeout;

  while (window == 0 && now_ms() < deadline) {
    if (waitpid(child, NULL, WNOHANG) == child) {
      fprintf(stderr, "paint_watch: the program ended before showing a window\n");
      return 3;
    }
    window = find_window(dpy, child);
    if (window == 0) sleep_ms(5);
  }
  const double mapped = now_ms();

  Grabber grabber = {NULL, {0}, 0, 0};
  Frame current = {0, 0, NULL}, final = {0, 0, NULL};
  double final_since = 0, first = -1;
  long frames = 0;
  int settled = 0;
  while (window != 0 && now_ms() < deadline) {
    if (!grab(dpy, &grabber, window, &current)) {
      sleep_ms(5);
      continue;
    }
    const double at = now_ms();
    ++frames;
    const int empty = blank(&current, (int)top, content);
    if (first < 0 && !empty) first = at;
    if (final.pixels == NULL || differing(&current, &final, tolerance) > tolerance) {
      copy_frame(&final, &current);
      final_since = at;
      if (trace) fprintf(stderr, "paint_watch: %.0f ms: a new picture%s\n", at - t0, empty ? " (blank)" : "");
    } else if (at - final_since >= (double)settle && !empty) {
      settled = 1;
      break;
    }
    sleep_ms(5);
  }

  int status = 0;
  if (!settled) {
    fprintf(stderr, "paint_watch: %s\n",
            window == 0                        ? "no window appeared"
            : final.pixels == NULL             ? "the window could not be read"
            : blank(&final, (int)top, content) ? "the window stayed blank"
                                               : "the picture never settled");
    status = 3;
  } else {
    if (ppm) write_ppm(ppm, &final);
    printf("PAINTED window=0x%lx width=%d height=%d mapped_ms=%.0f first_ms=%.0f painted_ms=%.0f frames=%ld",
           (unsigned long)window, final.width, final.height, mapped - t0, first - t0, final_since - t0, frames);
    if (child > 0) {
      pid_t tree[256];
      int n = tree_of(child, tree, 256);
      long pss = 0, rss = 0;
      for (int i = 0; i < n; ++i) {
        pss += rollup_field(tree[i], "Pss");
        rss += rollup_field(tree[i], "Rss");
      }
      printf(" pss_kb=%ld rss_kb=%ld procs=%d", pss, rss, n);
    }
    printf("\n");
    fflush(stdout);
  }
  if (child > 0 && !keep) end_tree(child);
  drop_image(dpy, &grabber);
  free(current.pixels);
  free(final.pixels);
  XCloseDisplay(dpy);
  return status;
}
