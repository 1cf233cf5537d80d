/* A plain GTK window on whatever backend GDK picks (Wayland when
 * WAYLAND_DISPLAY is set), undecorated, of a fixed logical size, for the
 * native Wayland harness:
 *   native-page TITLE WIDTH HEIGHT URL   shows URL in a bare WebKit view
 *                                        (what any WebKit program shows of
 *                                        a page: the sharpness reference);
 *   native-page TITLE WIDTH HEIGHT       a plain colour that turns with
 *                                        each button press and key.
 * Each press prints "press BUTTON X Y" (window pixels, logical; a second or
 * third press GTK counts as a double or triple click prints "press2" or
 * "press3" after it), each release "release BUTTON X Y", each key
 * "key NAME" (with "ctrl+" before it while Ctrl is held), and the first
 * frame drawn "drawn SCALE", on standard output,
 * so a test sees that its input reached the window. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

static const double colours[][3] = {{0.85, 0.2, 0.2}, {0.2, 0.7, 0.3}, {0.2, 0.3, 0.85}};
static int colour;
static gboolean reported;

static gboolean on_draw(GtkWidget *widget, cairo_t *cr, gpointer data) {
  (void)data;
  cairo_set_source_rgb(cr, colours[colour][0], colours[colour][1], colours[colour][2]);
  cairo_paint(cr);
  if (!reported) {
    printf("drawn %d\n", gtk_widget_get_scale_factor(widget));
    fflush(stdout);
    reported = TRUE;
  }
  return FALSE;
}

static gboolean on_press(GtkWidget *widget, GdkEventButton *event, gpointer data) {
  (void)data;
  const char *name = event->type == GDK_2BUTTON_PRESS ? "press2" : event->type == GDK_3BUTTON_PRESS ? "press3" : "press";
  printf("%s %u %d %d\n", name, event->button, (int)event->x, (int)event->y);
  fflush(stdout);
  if (event->type == GDK_BUTTON_PRESS) {
    colour = (colour + 1) % 3;
    gtk_widget_queue_draw(widget);
  }
  return FALSE;
}

static gboolean on_release(GtkWidget *widget, GdkEventButton *event, gpointer data) {
  (void)widget;
  (void)data;
  printf("release %u %d %d\n", event->button, (int)event->x, (int)event->y);
  fflush(stdout);
  return FALSE;
}

static gboolean on_key(GtkWidget *widget, GdkEventKey *event, gpointer data) {
  (void)data;
  printf("key %s%s\n", event->state & GDK_CONTROL_MASK ? "ctrl+" : "", gdk_keyval_name(event->keyval));
  fflush(stdout);
  colour = (colour + 1) % 3;
  gtk_widget_queue_draw(widget);
  return FALSE;
}

static void on_loaded(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  (void)data;
  if (event == WEBKIT_LOAD_FINISHED) {
    printf("loaded %d\n", gtk_widget_get_scale_factor(GTK_WIDGET(view)));
    fflush(stdout);
  }
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  if (argc < 4) {
    fprintf(stderr, "usage: native-page TITLE WIDTH HEIGHT [URL]\n");
    return 2;
  }
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argv[1]);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_widget_set_size_request(window, atoi(argv[2]), atoi(argv[3]));
  GtkWidget *content;
  if (argc > 4) {
    content = webkit_web_view_new();
    g_signal_connect(content, "load-changed", G_CALLBACK(on_loaded), NULL);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(content), argv[4]);
  } else {
    content = gtk_drawing_area_new();
    gtk_widget_add_events(content, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(content, "draw", G_CALLBACK(on_draw), NULL);
    g_signal_connect(content, "button-press-event", G_CALLBACK(on_press), NULL);
    g_signal_connect(content, "button-release-event", G_CALLBACK(on_release), NULL);
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_key), content);
  }
  gtk_container_add(GTK_CONTAINER(window), content);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
