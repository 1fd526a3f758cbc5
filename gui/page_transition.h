// Page transitions of the document pane: when the shown entry changes to a picture or
// a web page, a picture of the old page covers the pane and gives way to the new one in
// the way the chosen effect names ("从左往右", "百叶窗横向", "中间圆形往四周" ...).
//
// Effects are the stored numbers of the software settings' transition list: 0 to 10 as
// listed, 12 to 21 for the list's entries 11 to 20, 50 for a random one. The target
// byte says what gets them: 1 pictures, 2 web pages, 3 both, 0 nothing.
#pragma once

#include <QPixmap>
#include <QRegion>
#include <QSize>
#include <cstdint>
#include <optional>

class QWidget;

namespace mz::gui {

inline constexpr int kTransitionMilliseconds = 450;

// The stored effect to play for a page of this kind, a random effect resolved to one
// of the listed ones; nullopt when the target leaves this kind out.
std::optional<int> TransitionToPlay(uint8_t target, int stored_effect, bool web_page);

// The part of the pane the old page still covers at `progress` (0: all of it, 1:
// nothing). Fading effects cover all of it until the end; their opacity does the work.
QRegion CoveredRegion(int effect, QSize size, double progress);
// Whether the effect fades the old page out instead of uncovering parts of it.
bool FadingEffect(int effect);

// Plays `effect` over `pane`: `old_page` (the pane as it looked before) covers it and
// gives way within kTransitionMilliseconds. The cover deletes itself when done.
void PlayTransition(QWidget* pane, const QPixmap& old_page, int effect);

}  // namespace mz::gui
