/* Runs in the browser engine's web processes. Every address a page asks for goes through our
 * schemes, so the application's network answers it (its cookies, credentials, proxies and cache) and
 * the engine fetches nothing itself: an http, https or file address is put in our scheme, and any
 * other address the engine would fetch over a network is refused. */
#include <string.h>

#include <webkit2/webkit-web-extension.h>

static const char* const kPlainSchemes[][2] = {
    {"http:", "marlune-http:"}, {"https:", "marlune-https:"}, {"file:", "marlune-file:"}};

static gboolean marlune_is_local(const char* uri) {
  return g_str_has_prefix(uri, "marlune-") || g_str_has_prefix(uri, "data:") || g_str_has_prefix(uri, "blob:") ||
         g_str_has_prefix(uri, "about:");
}

/* Answers TRUE to refuse the request. */
static gboolean marlune_send_request(WebKitWebPage* page, WebKitURIRequest* request,
                                     WebKitURIResponse* redirected, gpointer data) {
  (void)page;
  (void)redirected;
  (void)data;
  const char* uri = webkit_uri_request_get_uri(request);
  if (!uri || marlune_is_local(uri)) return FALSE;
  for (size_t i = 0; i < G_N_ELEMENTS(kPlainSchemes); ++i) {
    const char* plain = kPlainSchemes[i][0];
    if (g_ascii_strncasecmp(uri, plain, strlen(plain)) == 0) {
      gchar* ours = g_strconcat(kPlainSchemes[i][1], uri + strlen(plain), NULL);
      webkit_uri_request_set_uri(request, ours);
      g_free(ours);
      return FALSE;
    }
  }
  return TRUE;
}

static void marlune_page_created(WebKitWebExtension* extension, WebKitWebPage* page, gpointer data) {
  (void)extension;
  (void)data;
  g_signal_connect(page, "send-request", G_CALLBACK(marlune_send_request), NULL);
}

G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(marlune_page_created), NULL);
}
