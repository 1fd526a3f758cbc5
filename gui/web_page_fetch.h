// Fetching an internet page with its pictures and style sheets into a scratch folder,
// in complete form: the page as "«host».htm" with its files in "«host».files", the
// page's references pointing at those files (import/web_page_capture.h), ready to be
// stored as a web page entry.
//
// Only http and https are fetched, the page and each of its files; a redirection is
// followed only to http or https (at most five). Every request ends after `timeout_ms`
// without an answer or a new byte (Status::IoError, kFetchTimeoutMessage); Cancel()
// ends the fetch (Status::Cancelled). A page or file larger than `max_bytes` is refused
// (TooLarge for the page; a file is left out). A file that cannot be fetched is left
// out: its reference then names its internet address. At most `max_files` files.
//
// Asynchronous: Start() returns at once, Finished is emitted once, on the thread that
// started it.
#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/status.h"
#include "import/web_page_capture.h"

namespace mz::gui {

inline constexpr std::string_view kFetchTimeoutMessage = "网页下载超时，请检查网址或网络连接";
inline constexpr std::string_view kFetchFailedMessage = "网页下载失败：";

class WebPageFetch : public QObject {
  Q_OBJECT

 public:
  struct Limits {
    int timeout_ms = 30000;
    qint64 max_bytes = 64ll << 20;
    size_t max_files = 300;
  };

  explicit WebPageFetch(QObject* parent) : WebPageFetch(parent, Limits{}) {}
  WebPageFetch(QObject* parent, Limits limits);
  ~WebPageFetch() override;

  // Fetches `address` (http or https) into `folder` (made when missing).
  void Start(const QUrl& address, const std::filesystem::path& folder);
  void Cancel();
  bool running() const { return reply_ != nullptr; }

  // After Finished: the saved page, or why there is none.
  const Result<std::filesystem::path>& result() const { return result_; }

 signals:
  // `done` of `total` files fetched (the page is file 0 of 0).
  void Progress(int done, int total);
  void Finished();

 private:
  void Get(const QUrl& url);
  void Answered();
  void PageArrived(const QByteArray& bytes, const QString& charset);
  void FileArrived(const QByteArray& bytes);
  void NextFile();
  void Finish(Result<std::filesystem::path> result);

  Limits limits_;
  QNetworkAccessManager network_;
  QPointer<QNetworkReply> reply_;
  QTimer quiet_;  // no answer or byte for timeout_ms
  bool timed_out_ = false;
  bool cancelled_ = false;
  bool page_stage_ = false;  // the page itself is being fetched, not one of its files
  QUrl address_;
  std::filesystem::path folder_;
  std::string stem_;
  std::string page_;
  std::vector<PageReference> references_;
  // The distinct addresses of files to fetch, in page order, and what each became:
  // its name in the files folder, or empty when it could not be fetched.
  std::vector<QUrl> files_;
  std::map<QString, std::string> saved_;
  size_t next_file_ = 0;
  Result<std::filesystem::path> result_ = Status::Error("");
};

}  // namespace mz::gui
