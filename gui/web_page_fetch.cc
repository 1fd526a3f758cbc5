/*
 * Downloads a web page, then its pictures and style sheets one request at a time, and saves them
 * with a rewritten copy of the page. Start resets the state and requests the page. Every answer
 * comes back through Answered, which passes the page to PageArrived and each later file to
 * FileArrived. PageArrived gathers the distinct file addresses in files_, and NextFile walks them
 * through next_file_ until it writes the page and calls Finish. Only one reply is outstanding at a
 * time, in reply_.
 */
#include "web_page_fetch.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <system_error>

#include "base/atomic_file.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxRedirects = 5;

// The charset a Content-Type header names ("text/html; charset=GBK" -> "GBK").
QString HeaderCharset(const QVariant& content_type) {
  // The value may be quoted, and the match stops at a quote, semicolon or space: charset="utf-8";
  // x gives utf-8. A header with no charset gives an empty string.
  static const QRegularExpression kCharset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = kCharset.match(content_type.toString());
  return match.hasMatch() ? match.captured(1) : QString();
}

bool Fetched(ReferenceKind kind) {
  return kind == ReferenceKind::kPicture || kind == ReferenceKind::kStyleSheet;
}

// The map key for a file address drops the fragment, so "a.css#x" and "a.css" are fetched once and
// share one saved name.
QString Key(const QUrl& url) {
  return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

}  // namespace

WebPageFetch::WebPageFetch(QObject* parent, Limits limits) : QObject(parent), limits_(limits) {
  quiet_.setSingleShot(true);
  // Aborting makes the reply emit finished, so Answered sees the timeout through timed_out_.
  connect(&quiet_, &QTimer::timeout, this, [this] {
    if (reply_ != nullptr) {
      timed_out_ = true;
      reply_->abort();
    }
  });
}

WebPageFetch::~WebPageFetch() {
  if (reply_ != nullptr) {
    // Disconnected first so that the abort's finished signal does not reach Answered on an object
    // being destroyed.
    reply_->disconnect(this);
    reply_->abort();
  }
}

void WebPageFetch::Start(const QUrl& address, const fs::path& folder) {
  cancelled_ = false;
  address_ = address;
  folder_ = folder;
  page_.clear();
  references_.clear();
  files_.clear();
  saved_.clear();
  next_file_ = 0;
  page_stage_ = true;
  // Refused before the folder is touched; Finished is then emitted before Start returns.
  if (!IsHttpAddress(ToUtf8(address.toString()))) {
    Finish(Status::Refused(std::string(kOnlyWebAddressesMessage)));
    return;
  }
  std::error_code error;
  fs::remove_all(folder_, error);
  fs::create_directories(folder_, error);
  stem_ = FetchedPageStem(ToUtf8(address.host()));
  emit Progress(0, 0);
  Get(address);
}

void WebPageFetch::Cancel() {
  cancelled_ = true;
  if (reply_ != nullptr) {
    reply_->abort();
  }
}

void WebPageFetch::Get(const QUrl& url) {
  QNetworkRequest request(url);
  // Redirections only among http and https, never from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(kMaxRedirects);
  timed_out_ = false;
  reply_ = network_.get(request);
  connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
    quiet_.start(limits_.timeout_ms);
    // Tested on every progress report against both the bytes so far and the announced total, so a
    // large declared size is refused early. The property tells Answered that the abort was for
    // size.
    if (received > limits_.max_bytes || total > limits_.max_bytes) {
      reply_->setProperty("too-large", true);
      reply_->abort();
    }
  });
  connect(reply_, &QNetworkReply::finished, this, &WebPageFetch::Answered);
  quiet_.start(limits_.timeout_ms);
}

void WebPageFetch::Answered() {
  // reply_ is cleared first so that running() is already false when Finished is emitted. The
  // QPointer may hold null if the reply was deleted.
  QNetworkReply* reply = reply_;
  reply_ = nullptr;
  quiet_.stop();
  if (reply == nullptr) {
    return;
  }
  reply->deleteLater();
  const bool page = page_stage_;
  if (cancelled_) {
    Finish(Status::Cancelled());
    return;
  }
  const bool failed = timed_out_ || reply->error() != QNetworkReply::NoError;
  if (page) {
    if (timed_out_) {
      Finish(Status::IoError(std::string(kFetchTimeoutMessage)));
    } else if (reply->property("too-large").toBool()) {
      Finish(Status::TooLarge(std::string(kFetchFailedMessage) + "网页太大"));
    } else if (failed) {
      Finish(Status::IoError(std::string(kFetchFailedMessage) + ToUtf8(reply->errorString())));
    } else {
      address_ = reply->url();  // where the redirections ended: the page's own address
      PageArrived(reply->readAll(),
                  HeaderCharset(reply->header(QNetworkRequest::ContentTypeHeader)));
    }
    return;
  }
  // A failed file is passed on as empty bytes, the same as an empty answer, and counts as not
  // fetched.
  FileArrived(failed ? QByteArray() : reply->readAll());
}

void WebPageFetch::PageArrived(const QByteArray& bytes, const QString& charset) {
  page_stage_ = false;
  page_ =
      WithServerCharset(std::string_view(bytes.constData(), size_t(bytes.size())), ToUtf8(charset));
  references_ = FetchedPageReferences(page_);
  for (const PageReference& reference : references_) {
    // Files beyond max_files are skipped, but NextFile still gives their references an absolute
    // http address.
    if (!Fetched(reference.kind) || files_.size() >= limits_.max_files) {
      continue;
    }
    const QUrl url = address_.resolved(QUrl(QString::fromStdString(reference.value)));
    if (IsHttpAddress(ToUtf8(url.toString())) && !saved_.contains(Key(url))) {
      // An empty entry marks the address as queued, which keeps duplicates out of files_. It reads
      // as not fetched unless FileArrived fills it in.
      saved_[Key(url)] = {};
      files_.push_back(url);
    }
  }
  NextFile();
}

void WebPageFetch::FileArrived(const QByteArray& bytes) {
  // next_file_ is advanced before the name is made, so files are numbered from 1.
  const QUrl& url = files_[next_file_];
  ++next_file_;
  if (bytes.isEmpty()) {
    return NextFile();  // not fetched: its reference keeps the internet address
  }
  const std::string name = FetchedFileName(ToUtf8(url.path(QUrl::FullyEncoded)), next_file_);
  const fs::path file = folder_ / (stem_ + ".files") / name;
  if (WriteFileAtomically(file, std::string_view(bytes.constData(), size_t(bytes.size())),
                          MissingFolder::kCreate)
          .ok()) {
    saved_[Key(url)] = name;
  }
  NextFile();
}

void WebPageFetch::NextFile() {
  if (next_file_ < files_.size()) {
    emit Progress(int(next_file_), int(files_.size()));
    Get(files_[next_file_]);
    return;
  }
  std::vector<ReferenceRewrite> rewrites;
  for (const PageReference& reference : references_) {
    const QUrl url = address_.resolved(QUrl(QString::fromStdString(reference.value)));
    const auto saved = saved_.find(Key(url));
    // A saved file gets its path relative to the page, any other http address its absolute form,
    // and a local file an empty value. Other references stay as written.
    if (Fetched(reference.kind) && saved != saved_.end() && !saved->second.empty()) {
      rewrites.push_back({reference, stem_ + ".files/" + saved->second});
    } else if (IsHttpAddress(ToUtf8(url.toString()))) {
      rewrites.push_back({reference, ToUtf8(url.toString(QUrl::FullyEncoded))});
    } else if (url.isLocalFile()) {
      rewrites.push_back({reference, ""});  // a page from outside names no file of ours
    }
  }
  const fs::path page = folder_ / (stem_ + ".htm");
  const Status written = WriteFileAtomically(page, RewritePageReferences(page_, rewrites));
  if (!written.ok()) {
    Finish(written);
    return;
  }
  Finish(page);
}

void WebPageFetch::Finish(Result<fs::path> result) {
  quiet_.stop();
  result_ = std::move(result);
  emit Finished();
}

}  // namespace mz::gui
