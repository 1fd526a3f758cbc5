// The web address row "输入网址(可中文)：": the typed internet address is fetched with
// its pictures and style sheets (web_page_fetch.h) into a scratch folder of the working
// folder and stored, through the import's page storing, as a new web page entry after
// the selected entry. Only http and https addresses are fetched (others are refused
// with a message); while the fetch runs a window-modal progress shows, whose "取消"
// stops it. "×" hides the row; the window's "显示搜索框" shows it again.
//
// Not shown, and doing nothing, in read-only and browse-mode books.
#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QWidget>
#include <functional>

#include "app/workbench.h"
#include "web_page_fetch.h"

class QLineEdit;

namespace mz::gui {

class WebAddressBar : public QWidget {
  Q_OBJECT

 public:
  // `selected` gives the entry after which a new entry goes (none: at the end).
  WebAddressBar(QWidget* parent, Workbench& workbench, Prompts& prompts,
                std::function<NodeHandle()> selected);

  // "搜索" (or Enter in the field): fetches the field's address. Returns at once;
  // Done follows.
  void Go();
  // Stops a running fetch (the progress's "取消").
  void Stop();
  bool fetching() const { return fetch_->running(); }

  QLineEdit* field() { return field_; }
  QProgressDialog* progress() { return progress_; }
  void set_limits(WebPageFetch::Limits limits);
  // Shown while allowed (an editable book) unless closed with "×"; ShowAgain undoes
  // the close.
  void SetAllowed(bool allowed);
  void ShowAgain();

 signals:
  // A fetch ended: `node` is the new entry, or invalid when there is none (refused,
  // failed and told, or stopped).
  void Done(mz::NodeHandle node);

 private:
  void ConnectFetch();
  void Fetched();
  std::filesystem::path ScratchFolder() const;

  Workbench& workbench_;
  Prompts& prompts_;
  std::function<NodeHandle()> selected_;
  QLineEdit* field_ = nullptr;
  WebPageFetch* fetch_ = nullptr;
  QPointer<QProgressDialog> progress_;
  bool allowed_ = false;
  bool closed_ = false;
};

}  // namespace mz::gui
