/* The baseline: a minimal WebKitGTK program that shows one page.
 * Usage: minimal-webkit URL [LAUNCHER]
 * With LAUNCHER it also logs in as a bare WebKit program would: the page
 * posts the launcher's authentication text to a script message handler
 * named "login", which starts the launcher at once with that text (by
 * posix_spawn, as the shell does) and quits. */
#include <gtk/gtk.h>
#include <spawn.h>
#include <webkit2/webkit2.h>

extern char **environ;

static const char *launcher;

static void on_login(WebKitUserContentManager *content, WebKitJavascriptResult *result, gpointer data) {
  (void)content;
  (void)data;
  char *text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  char *args[] = {(char *)launcher, text, NULL};
  pid_t pid;
  posix_spawn(&pid, launcher, NULL, NULL, args, environ);
  g_free(text);
  gtk_main_quit();
}

int main(int argc, char **argv) {
  gdk_set_allowed_backends("wayland,x11");
  gtk_init(&argc, &argv);
  if (argc < 2) return 2;
  WebKitUserContentManager *content = webkit_user_content_manager_new();
  if (argc > 2) {
    launcher = argv[2];
    g_signal_connect(content, "script-message-received::login", G_CALLBACK(on_login), NULL);
    webkit_user_content_manager_register_script_message_handler(content, "login");
  }
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 631, 446);
  GtkWidget *view = webkit_web_view_new_with_user_content_manager(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
