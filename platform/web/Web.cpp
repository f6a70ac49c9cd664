/*
 * Fetches one address per WebRequest on a worker thread and hands back text or a decoded picture.
 * get checks the address and starts the thread; run loads libcurl, performs the transfer into
 * body_, decodes it if a picture was asked for, and sets done_ as its last step. Until that flag
 * is set the worker owns the result members, and the accessors return empty results. Destroying
 * the request cancels the transfer and waits for the thread.
 */
#include "platform/web/Web.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cctype>
#include <mutex>

namespace kg {

namespace {

// libcurl and the two dozen libraries it brings (TLS, Kerberos, LDAP, SSH...) are loaded the
// first time a request runs, on its worker, not by the dynamic linker before the game's first
// frame: most runs never fetch anything, and linking them at start costs about 10 ms.
struct Curl {
  // easySetopt and easyGetinfo are variadic, so arguments are not converted to the type libcurl
  // expects: numeric options have to be passed as long, hence 1L and not 1, or as curl_off_t where
  // the option asks for it.
  CURLcode (*globalInit)(long) = nullptr;
  CURL* (*easyInit)() = nullptr;
  CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easyPerform)(CURL*) = nullptr;
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
  void (*easyCleanup)(CURL*) = nullptr;
  const char* (*easyStrerror)(CURLcode) = nullptr;
  std::string error;  // why it could not be loaded; empty when it was
};

template <typename F>
bool bind(void* library, const char* name, F& fn) {
  fn = reinterpret_cast<F>(dlsym(library, name));
  return fn != nullptr;
}

// The loaded library, initialised once; safe from any thread.
const Curl& curl() {
  // Other threads wait in call_once until the first has finished. A failed load is kept and not
  // tried again, and the library is not closed, so the pointers stay valid.
  static std::once_flag once;
  static Curl api;
  std::call_once(once, [] {
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      api.error = std::string("the web library cannot be loaded: ") + (why ? why : "libcurl.so.4 not found");
      return;
    }
    if (!bind(lib, "curl_global_init", api.globalInit) || !bind(lib, "curl_easy_init", api.easyInit) ||
        !bind(lib, "curl_easy_setopt", api.easySetopt) || !bind(lib, "curl_easy_perform", api.easyPerform) ||
        !bind(lib, "curl_easy_getinfo", api.easyGetinfo) || !bind(lib, "curl_easy_cleanup", api.easyCleanup) ||
        !bind(lib, "curl_easy_strerror", api.easyStrerror)) {
      api.error = "the web library lacks a function the game calls";
      return;
    }
    if (api.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) api.error = "the web library cannot start";
  });
  return api;
}

// Both callbacks reach this through a borrowed pointer, so it has to outlive easyPerform.
struct Transfer {
  std::string* body;
  std::size_t maxBytes;
  bool tooLarge = false;
  const std::atomic<bool>* cancel;
};

// Refuses a chunk whole: with maxBytes 1000 and 900 stored, 200 more would make 1100, so nothing
// is appended. libcurl reports the stop as a failed write, and tooLarge lets run tell the reason.
std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t->body->size() + n > t->maxBytes) {
    t->tooLarge = true;
    return 0;  // stops the transfer
  }
  t->body->append(data, n);
  return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->cancel->load() ? 1 : 0;
}

}  // namespace

std::string checkWebAddress(const std::string& address, std::string& error) {
  std::size_t b = 0, e = address.size();
  while (b < e && std::isspace(static_cast<unsigned char>(address[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(address[e - 1]))) --e;
  const std::string url = address.substr(b, e - b);
  error.clear();
  if (url.empty()) {
    error = "empty address";
  } else if (url.size() > 2048) {
    error = "address too long";
  } else {
    // Lower-cased for the comparison alone, so the scheme may be in capitals; eight characters
    // cover the longer prefix.
    std::string lower;
    for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t hostStart = 0;
    if (lower.rfind("http://", 0) == 0) {
      hostStart = 7;
    } else if (lower.rfind("https://", 0) == 0) {
      hostStart = 8;
    } else {
      error = "only http and https addresses are fetched";
    }
    if (error.empty()) {
      for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) error = "white space or a control character inside the address";
    }
    if (error.empty() && (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == '?' ||
                          url[hostStart] == '#' || url[hostStart] == ':')) {
      error = "no host in the address";
    }
  }
  return error.empty() ? url : std::string();
}

std::shared_ptr<WebRequest> WebRequest::get(const std::string& url, Kind kind, WebLimits limits) {
  std::shared_ptr<WebRequest> r(new WebRequest());
  std::string error;
  r->url_ = checkWebAddress(url, error);
  if (!error.empty()) {
    r->url_ = url;
    r->error_ = "bad address '" + url + "': " + error;
    r->done_ = true;
    return r;
  }
  // Captures a raw pointer: the destructor joins the thread, so the object outlives it. A
  // shared_ptr here could make the worker the last owner, and it would then try to join itself.
  r->worker_ = std::thread([raw = r.get(), kind, limits] {
    raw->run(kind, limits);
    endDecoderThread();
  });
  return r;
}

WebRequest::~WebRequest() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

const std::string& WebRequest::error() const {
  static const std::string none;
  return isDone() ? error_ : none;
}
const std::string& WebRequest::text() const {
  static const std::string none;
  return isDone() ? body_ : none;
}
const DecodedImage& WebRequest::picture() const {
  static const DecodedImage none;
  return isDone() ? picture_ : none;
}

void WebRequest::run(Kind kind, WebLimits limits) {
  const Curl& api = curl();
  if (!api.error.empty()) {
    error_ = api.error;
    done_.store(true, std::memory_order_release);
    return;
  }
  CURL* curl = api.easyInit();
  if (!curl) {
    error_ = "the web library cannot start a request";
    done_.store(true, std::memory_order_release);
    return;
  }
  Transfer transfer{&body_, limits.maxBytes, false, &cancel_};
  char errorBuffer[CURL_ERROR_SIZE] = {};
  api.easySetopt(curl, CURLOPT_URL, url_.c_str());
  api.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // checkWebAddress saw just the first address, so redirects need the same limit.
  api.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  api.easySetopt(curl, CURLOPT_MAXREDIRS, 3L);
  // Keeps libcurl from using signals for timeouts, which do not suit a process with several
  // threads.
  api.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
  api.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  api.easySetopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
  // Stops early when the server announces the size; onData counts the bytes for answers that do
  // not.
  api.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  api.easySetopt(curl, CURLOPT_WRITEFUNCTION, onData);
  api.easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
  // onProgress is not called unless this is 0.
  api.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
  api.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
  api.easySetopt(curl, CURLOPT_XFERINFODATA, &transfer);
  api.easySetopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  api.easySetopt(curl, CURLOPT_USERAGENT, "KEGLARO");
  const CURLcode rc = api.easyPerform(curl);
  api.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status_);
  api.easyCleanup(curl);

  // The size test comes first, since a stop by onData also leaves rc as an error.
  if (transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
    error_ = "answer larger than " + std::to_string(limits.maxBytes) + " bytes";
  } else if (rc == CURLE_OPERATION_TIMEDOUT) {
    error_ = "timed out";
  } else if (rc != CURLE_OK) {
    error_ = errorBuffer[0] ? errorBuffer : api.easyStrerror(rc);
  } else if (status_ < 200 || status_ >= 300) {
    error_ = "HTTP status " + std::to_string(status_);
  } else if (kind == Kind::Picture) {
    std::string why;
    if (!decodeImage(reinterpret_cast<const unsigned char*>(body_.data()), body_.size(), picture_, why)) error_ = why;
  }
  if (!error_.empty()) {
    body_.clear();
    picture_ = {};
  }
  // Release makes the writes above visible to a thread that reads the flag with acquire.
  done_.store(true, std::memory_order_release);
}

}  // namespace kg
