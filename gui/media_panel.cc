/*
 * Plays one music or video piece at a time through a QMediaPlayer that is made only when first
 * needed, together with its audio output and picture widget. The panel stays hidden until Play and
 * hides again on Stop. The player's position changes refresh the bar's clock, and its end-of-media
 * status becomes PieceEnded. VideoChanged tells the window when a video starts or stops.
 */
#include "media_panel.h"

#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "qt_text.h"

namespace mz::gui {
namespace {

// Minutes are not wrapped into hours, and seconds are padded to two digits: 3 725 000 ms is 3725
// s, which shows as "62:05".
QString Clock(qint64 milliseconds) {
  const qint64 seconds = milliseconds / 1000;
  return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

// The stop button only emits SwitchOffRequested and does not stop the player itself, so whoever
// listens decides what ends. The panel starts hidden, and Play shows it.
MediaPanel::MediaPanel(QWidget* parent)
    : QWidget(parent),
      position_(new QLabel(this)),
      stop_(new QPushButton(QStringLiteral("停止"), this)) {
  setObjectName(QStringLiteral("media-panel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  bar->addWidget(position_, 1);
  bar->addWidget(stop_);
  layout->addLayout(bar);
  connect(stop_, &QPushButton::clicked, this, &MediaPanel::SwitchOffRequested);
  hide();
}

QVideoWidget* MediaPanel::video_widget() {
  if (video_ == nullptr) {
    video_ = new QVideoWidget(this);
    video_->setMinimumHeight(160);
    video_->hide();
    // The picture goes first in the panel's vertical layout, above the position bar, with stretch
    // 1 so it takes the free height. It stays hidden until a video plays.
    static_cast<QBoxLayout*>(layout())->insertWidget(0, video_, 1);
  }
  return video_;
}

QMediaPlayer* MediaPanel::player() {
  if (player_ != nullptr) {
    return player_;
  }
  player_ = new QMediaPlayer(this);
  output_ = new QAudioOutput(this);
  player_->setAudioOutput(output_);
  player_->setVideoOutput(video_widget());
  connect(player_, &QMediaPlayer::positionChanged, this, &MediaPanel::ShowPosition);
  connect(player_, &QMediaPlayer::mediaStatusChanged, this,
          [this](QMediaPlayer::MediaStatus status) {
            // A looping piece never reports its end, so PieceEnded fires only for a piece that was
            // started to play once.
            if (status == QMediaPlayer::EndOfMedia && player_->loops() == QMediaPlayer::Once) {
              emit PieceEnded();
            }
          });
  return player_;
}

void MediaPanel::Play(const MediaSource& media, bool loop) {
  QMediaPlayer* player = this->player();
  // The old piece is stopped before the source changes. A non-empty address wins over the file,
  // which is used only when no address is given.
  player->stop();
  video_playing_ = media.video;
  player->setLoops(loop ? QMediaPlayer::Infinite : QMediaPlayer::Once);
  player->setSource(media.address.empty() ? QUrl::fromLocalFile(PathText(media.file))
                                           : QUrl(QString::fromStdString(media.address)));
  video_widget()->setVisible(media.video);
  position_->setText(Clock(0));
  show();
  player->play();
  emit VideoChanged(media.video);
}

void MediaPanel::Stop() {
  // The flag is read before it is cleared, so VideoChanged(false) is emitted only when a video was
  // actually playing. Stop on a panel that never played makes no player.
  const bool had_video = video_playing_;
  if (player_ != nullptr) {
    player_->stop();
    player_->setSource(QUrl());
  }
  video_playing_ = false;
  if (video_ != nullptr) {
    video_->hide();
  }
  hide();
  if (had_video) {
    emit VideoChanged(false);
  }
}

void MediaPanel::ShowPosition(qint64 position) {
  position_->setText(Clock(position) + QStringLiteral(" / ") + Clock(player_->duration()));
}

}  // namespace mz::gui
