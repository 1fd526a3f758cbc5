// The media panel under the catalogue: the player of background music and video.
//
// It plays what the music director (app/music_director.h) hands it, with Qt Multimedia
// (QMediaPlayer into a QAudioOutput, pictures into a QVideoWidget). Music plays with a
// small bar that shows the piece's position; a video shows its picture in the panel, or
// in the document pane when the window moves the picture there (video_widget()). When
// a piece that does not loop ends, PieceEnded is emitted.
#pragma once

#include <QAudioOutput>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QVideoWidget>
#include <QWidget>

#include "platform/media_player.h"

namespace mz::gui {

class MediaPanel : public QWidget, public MediaPlayer {
  Q_OBJECT

 public:
  explicit MediaPanel(QWidget* parent);

  void Play(const MediaSource& media, bool loop) override;
  void Stop() override;

  // The player, made the first time it is needed: making it connects to the sound
  // system, which a window that never plays should not do (nor complain when there is
  // none).
  QMediaPlayer* player();
  // The picture of a video, made the first time it is needed: making it starts the
  // media back end, which costs a window start that plays nothing a noticeable time.
  QVideoWidget* video_widget();
  // Whether the piece playing now is a video.
  bool showing_video() const { return video_playing_; }

 signals:
  void PieceEnded();
  // The panel's own stop button: the user turns the music off.
  void SwitchOffRequested();
  // A video started or stopped, for the window to place its picture.
  void VideoChanged(bool playing);

 private:
  void ShowPosition(qint64 position);

  QMediaPlayer* player_ = nullptr;
  QAudioOutput* output_ = nullptr;
  QVideoWidget* video_ = nullptr;
  QLabel* position_;
  QPushButton* stop_;
  bool video_playing_ = false;
};

}  // namespace mz::gui
