// Turns the termination signals (SIGTERM, SIGINT, SIGHUP) into a Qt signal delivered in
// the event loop, so that the program ends through its own clean-up instead of leaving
// its working folder behind.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace mz::gui {

class TerminationWatch : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers; only one watch may exist at a time.
  explicit TerminationWatch(QObject* parent = nullptr);
  ~TerminationWatch() override;

 signals:
  void Requested();

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace mz::gui
