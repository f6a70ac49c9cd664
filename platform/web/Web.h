// Web requests on a worker thread, with libcurl behind our own types: GET a text or a picture
// by URL. Only http and https (redirects too), a connect and a total time-out, and a cap on the
// size of the answer; the answer or an error text is read on the main thread once done. No
// frame ever waits on the network.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/resources/ImageDecode.h"

namespace kg {

struct WebLimits {
  long connectTimeoutMs = 4000;
  long totalTimeoutMs = 10000;
  std::size_t maxBytes = 64 * 1024;  // a longer answer fails the request
};

/// Checks and tidies an address before it is fetched: white space around it is trimmed; it must
/// be http:// or https:// with a host, no white space or control characters inside, at most
/// 2048 characters. Returns the trimmed address, or an empty one with `error` set.
std::string checkWebAddress(const std::string& address, std::string& error);

/// One GET. The worker starts at once; the object may be dropped at any time (its destructor
/// stops the transfer and waits for the worker, at most a moment).
class WebRequest {
 public:
  enum class Kind { Text, Picture };

  /// Starts fetching `url` (checked with checkWebAddress: a bad one fails at once, without any
  /// network). A Picture request decodes the answer (PNG or JPEG) on the worker too; one that
  /// does not decode fails.
  static std::shared_ptr<WebRequest> get(const std::string& url, Kind kind = Kind::Text, WebLimits limits = {});
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& url() const { return url_; }
  /// True once it has succeeded or failed; the fields below are then fixed.
  bool isDone() const { return done_.load(std::memory_order_acquire); }
  /// Empty on success; otherwise why it failed (HTTP status, time-out, too large, bad picture).
  const std::string& error() const;
  bool failed() const { return isDone() && !error().empty(); }
  /// The answer's bytes (a text request's text).
  const std::string& text() const;
  /// The decoded picture of a Picture request.
  const DecodedImage& picture() const;
  long status() const { return status_; }

 private:
  WebRequest() = default;
  void run(Kind kind, WebLimits limits);

  std::string url_;
  std::thread worker_;
  std::atomic<bool> done_{false};
  std::atomic<bool> cancel_{false};
  // Written by the worker before done_ is set; read after.
  std::string error_;
  std::string body_;
  DecodedImage picture_;
  long status_ = 0;
};

}  // namespace kg
