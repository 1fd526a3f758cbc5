/*
 * Connects a QTextEdit and a formatting bar to the rich-text model: Load fills the editor's
 * document through the bridge and Document reads it back. The bar's buttons merge character or
 * block formats into the selection, or into the word under the cursor. UpdateButtons mirrors the
 * format at the cursor back onto the bar. Hyperlinks carry no separate record: they are recognised
 * by their reserved text colour and, when set, an anchor href. An event filter on the viewport
 * turns hover and left-click release over them into cursor shapes and a queued LinkClicked signal.
 */
#include "rich_text_page.h"

#include <QAbstractTextDocumentLayout>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFormLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextImageFormat>
#include <QUrl>
#include <QVBoxLayout>

#include "documents/rich_text_rules.h"
#include "qt_text.h"
#include "rich_text_bridge.h"

namespace mz::gui {
namespace {

// The face text is set in when its document names none: the face the application's
// font comes to when it has Chinese characters, else the first installed proportional
// face that has them. Without this the editor would take a Latin face and draw every
// Chinese character in a fallback face that the font box cannot name.
QString DefaultFace(const QFont& font) {
  // QFontInfo gives the face the font actually resolves to on this machine, which can differ from
  // the family it names.
  const QString resolved = QFontInfo(font).family();
  if (QFontDatabase::writingSystems(resolved).contains(QFontDatabase::SimplifiedChinese)) {
    return resolved;
  }
  // Fixed-pitch and private faces are skipped; when no Chinese face qualifies, the resolved face
  // is kept after all.
  for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
    if (!QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family)) {
      return family;
    }
  }
  return resolved;
}

// The link type the text colour of `format` marks.
std::optional<RichLinkType> LinkTypeOf(const QTextCharFormat& format) {
  // Only an explicit foreground counts: text left in the default colour has no link type, even if
  // that colour would match a link colour.
  if (!format.hasProperty(QTextFormat::ForegroundBrush)) {
    return std::nullopt;
  }
  const QColor colour = format.foreground().color();
  return RichLinkTypeOfColour(rich::Colour{static_cast<uint8_t>(colour.red()),
                                           static_cast<uint8_t>(colour.green()),
                                           static_cast<uint8_t>(colour.blue())});
}

// The character format of the character at `position` of the document.
QTextCharFormat FormatAt(QTextDocument* document, int position) {
  // Selecting one character forward puts the cursor's position after it, so charFormat, which
  // reads the character before the position, returns the format of the character at `position`.
  QTextCursor cursor(document);
  cursor.setPosition(position);
  cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  return cursor.charFormat();
}

}  // namespace

RichTextPage::RichTextPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  format_bar_ = new QToolBar(this);
  layout->addWidget(format_bar_);
  editor_ = new QTextEdit(this);
  editor_->setAcceptRichText(true);
  // The chosen default is kept in default_font_ so that Load can restore it before each document
  // is filled.
  default_font_ = editor_->document()->defaultFont();
  default_font_.setFamilies({DefaultFace(default_font_)});
  editor_->document()->setDefaultFont(default_font_);
  layout->addWidget(editor_, 1);
  BuildFormatBar();
  // The filter sits on the viewport because that widget receives the mouse events; mouse tracking
  // makes MouseMove arrive with no button held, so the hand cursor can follow hovering.
  editor_->viewport()->installEventFilter(this);
  editor_->viewport()->setMouseTracking(true);
  connect(editor_, &QTextEdit::currentCharFormatChanged, this, [this] { UpdateButtons(); });
  connect(editor_, &QTextEdit::selectionChanged, this, [this] {
    // The format painter applies its format to the next selection made.
    if (painted_format_ && editor_->textCursor().hasSelection()) {
      // Only one selection is painted: the stored format is dropped and the painter button is
      // unchecked, so the next selection is left alone.
      editor_->textCursor().setCharFormat(*painted_format_);
      painted_format_.reset();
      painter_->setChecked(false);
    }
  });
}

void RichTextPage::BuildFormatBar() {
  font_box_ = new QFontComboBox(format_bar_);
  connect(font_box_, &QFontComboBox::textActivated, this, [this](const QString& family) {
    QTextCharFormat format;
    format.setFontFamilies({family});
    MergeFormat(format);
  });
  format_bar_->addWidget(font_box_);
  size_box_ = new QComboBox(format_bar_);
  size_box_->setEditable(true);
  for (double size : {8.0, 9.0, 10.0, 10.5, 11.0, 12.0, 14.0, 16.0, 18.0, 20.0, 22.0, 24.0, 26.0,
                      28.0, 36.0, 48.0, 72.0}) {
    size_box_->addItem(QString::number(size));
  }
  connect(size_box_, &QComboBox::textActivated, this, [this](const QString& text) {
    // Text that is not a number converts to 0 and is ignored, as are negative sizes; "10.5" gives
    // 10.5 points.
    const double points = text.toDouble();
    if (points > 0) {
      QTextCharFormat format;
      format.setFontPointSize(points);
      MergeFormat(format);
    }
  });
  format_bar_->addWidget(size_box_);

  bold_ = format_bar_->addAction(QStringLiteral("粗体"), this, [this](bool on) {
    QTextCharFormat format;
    // Unchecking sets the normal weight explicitly rather than clearing the property, so the
    // change also applies to text that is bold by its own format.
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    MergeFormat(format);
  });
  italic_ = format_bar_->addAction(QStringLiteral("斜体"), this, [this](bool on) {
    QTextCharFormat format;
    format.setFontItalic(on);
    MergeFormat(format);
  });
  underline_ = format_bar_->addAction(QStringLiteral("下划线"), this, [this](bool on) {
    QTextCharFormat format;
    format.setFontUnderline(on);
    MergeFormat(format);
  });
  for (QAction* action : {bold_, italic_, underline_}) {
    action->setCheckable(true);
  }
  format_bar_->addSeparator();
  const std::pair<const char*, Qt::Alignment> alignments[] = {
      {"左对齐", Qt::AlignLeft}, {"居中", Qt::AlignHCenter}, {"右对齐", Qt::AlignRight}};
  for (const auto& [caption, alignment] : alignments) {
    // The alignment is copied out of the structured binding so the lambda captures a plain value.
    const Qt::Alignment chosen = alignment;
    format_bar_->addAction(QString::fromUtf8(caption), this,
                           [this, chosen] { editor_->setAlignment(chosen); });
  }
  format_bar_->addSeparator();
  format_bar_->addAction(QStringLiteral("颜色"), this, [this] { ChooseColour(); });
  format_bar_->addAction(QStringLiteral("段落间距"), this, [this] { EditParagraphSpacing(); });
  painter_ = format_bar_->addAction(QStringLiteral("格式刷"), this, [this](bool on) {
    if (on) {
      // The format is taken when the button is checked; the selectionChanged handler in the
      // constructor applies it to the next selection.
      painted_format_ = editor_->textCursor().charFormat();
    } else {
      painted_format_.reset();
    }
  });
  painter_->setCheckable(true);
  format_bar_->addAction(QStringLiteral("自动换行"), this, [this] { emit WordWrapRequested(); });
  format_bar_->addAction(QStringLiteral("导入图片"), this,
                         [this] { emit InsertPictureRequested(); });
  format_bar_->addSeparator();
  format_bar_->addAction(QStringLiteral("超链接"), this, [this] { emit HyperlinkRequested(); });
  format_bar_->addAction(QStringLiteral("取消超链接"), this, [this] { RemoveLink(); });
  format_bar_->addAction(QStringLiteral("添加注释"), this, [this] { emit AnnotationRequested(); });
  format_bar_->addSeparator();
  format_bar_->addAction(QStringLiteral("放大字体"), this, [this] { editor_->zoomIn(2); });
  format_bar_->addAction(QStringLiteral("缩小字体"), this, [this] { editor_->zoomOut(2); });
}

void RichTextPage::MergeFormat(const QTextCharFormat& format) {
  QTextCursor cursor = editor_->textCursor();
  // With no selection, the change goes to the word under the cursor; if there is no word there,
  // the selection stays empty.
  if (!cursor.hasSelection()) {
    cursor.select(QTextCursor::WordUnderCursor);
  }
  cursor.mergeCharFormat(format);
  // Also merging into the editor's current format makes text typed next carry the change.
  editor_->mergeCurrentCharFormat(format);
}

void RichTextPage::ChooseColour() {
  const QColor chosen = QColorDialog::getColor(editor_->textColor(), this, QStringLiteral("颜色"));
  if (!chosen.isValid()) {
    return;
  }
  // Link colours are reserved: text the user colours by hand never carries one.
  QTextCharFormat format;
  format.setForeground(ToQColor(UserTextColour(ToColour(chosen))));
  MergeFormat(format);
}

void RichTextPage::EditParagraphSpacing() {
  QDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("段落间距"));
  auto* form = new QFormLayout(&dialog);
  // Margins are shown as pixels, the document unit; a block without a proportional line height
  // starts the line field at 100 percent.
  const QTextBlockFormat current = editor_->textCursor().blockFormat();
  auto* before = new QSpinBox(&dialog);
  auto* after = new QSpinBox(&dialog);
  auto* line = new QSpinBox(&dialog);
  before->setRange(0, 200);
  after->setRange(0, 200);
  line->setRange(0, 400);
  before->setValue(static_cast<int>(current.topMargin()));
  after->setValue(static_cast<int>(current.bottomMargin()));
  line->setValue(current.lineHeightType() == QTextBlockFormat::ProportionalHeight
                     ? static_cast<int>(current.lineHeight())
                     : 100);
  form->addRow(QStringLiteral("段前(像素)"), before);
  form->addRow(QStringLiteral("段后(像素)"), after);
  form->addRow(QStringLiteral("行距(%)"), line);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) {
    return;
  }
  QTextBlockFormat format;
  format.setTopMargin(before->value());
  format.setBottomMargin(after->value());
  // An accepted dialog always writes a proportional line height, so an exact or minimum height is
  // replaced by the percentage entered.
  format.setLineHeight(line->value(), QTextBlockFormat::ProportionalHeight);
  editor_->textCursor().mergeBlockFormat(format);
}

void RichTextPage::UpdateButtons() {
  const QTextCharFormat format = editor_->currentCharFormat();
  // Any weight from Bold upward checks the button, so heavier weights also show as bold.
  bold_->setChecked(format.fontWeight() >= QFont::Bold);
  italic_->setChecked(format.fontItalic());
  underline_->setChecked(format.fontUnderline());
  ShowFontFace(format);
  // When the format has no point size of its own, the box keeps the size it last showed.
  if (format.fontPointSize() > 0) {
    size_box_->setEditText(QString::number(format.fontPointSize()));
  }
}

void RichTextPage::ShowFontFace(const QTextCharFormat& format) {
  // The run's own face; else the document's default, which the editor's face stands in
  // for when the document names none.
  const QStringList families = format.fontFamilies().toStringList();
  const QString face =
      families.isEmpty() ? editor_->document()->defaultFont().family() : families.front();
  // MatchFixedString compares without regard to letter case, so a face written in another case
  // still selects its row.
  const int row = font_box_->findText(face, Qt::MatchFixedString);
  if (row >= 0) {
    font_box_->setCurrentIndex(row);
  }
  // A face the machine lacks is still named as the document sets it.
  font_box_->setEditText(face);
}

void RichTextPage::Load(const rich::RichText& text, bool plain_text, bool word_wrap) {
  plain_text_ = plain_text;
  editor_->setAcceptRichText(!plain_text);
  // A document without a default face of its own must not keep the previous one's.
  editor_->document()->setDefaultFont(default_font_);
  // FillDocument leaves the document unmodified, so text_changed reads false after loading.
  FillDocument(text, editor_->document());
  SetWordWrap(word_wrap);
  // The cursor is moved to the start before UpdateButtons so the bar shows the format at the start
  // and not the previous document's.
  editor_->moveCursor(QTextCursor::Start);
  UpdateButtons();
}

rich::RichText RichTextPage::Document() const {
  return ReadDocument(*editor_->document());
}

bool RichTextPage::text_changed() const {
  return editor_->document()->isModified();
}

void RichTextPage::MarkStored() {
  editor_->document()->setModified(false);
}

void RichTextPage::SetEditable(bool editable) {
  editor_->setReadOnly(!editable);
  format_bar_->setVisible(editable);
}

void RichTextPage::SetWordWrap(bool wrap) {
  editor_->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

bool RichTextPage::FindNext(const QString& text) {
  if (text.isEmpty()) {
    return false;
  }
  // QTextEdit::find searches forward from the cursor; on failure the search restarts once from the
  // start, so an occurrence before the cursor is still found.
  if (editor_->find(text)) {
    return true;
  }
  editor_->moveCursor(QTextCursor::Start);
  return editor_->find(text);
}

}  // namespace mz::gui

namespace mz::gui {

bool RichTextPage::InsertPicture(const QString& file) {
  const QImage image(file);
  if (image.isNull() || editor_->isReadOnly()) {
    return false;
  }
  // The counter is shared by every page in the process, so each inserted picture gets a resource
  // name not used before. Example: the third insertion is named "mzinserted:3".
  static int inserted = 0;
  const QString name = QStringLiteral("mzinserted:%1").arg(++inserted);
  // The resource is registered before the image format naming it is inserted, so the document can
  // resolve the name when laying out.
  editor_->document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
  QTextImageFormat format;
  format.setName(name);
  format.setWidth(image.width());
  format.setHeight(image.height());
  QTextCursor cursor = editor_->textCursor();
  cursor.insertImage(format);
  // Setting the cursor back moves the editor's caret past the inserted picture.
  editor_->setTextCursor(cursor);
  return true;
}

}  // namespace mz::gui

namespace mz::gui {

bool RichTextPage::SelectFirst(const QString& keyword) {
  if (keyword.isEmpty()) {
    return false;
  }
  // The search always starts at the document start, whatever the current cursor, so the first
  // occurrence is selected.
  editor_->moveCursor(QTextCursor::Start);
  if (!editor_->find(keyword)) {
    return false;
  }
  editor_->ensureCursorVisible();
  return true;
}

std::optional<RichTextPage::LinkAt> RichTextPage::LinkAtPoint(const QPoint& point) const {
  QTextDocument* document = editor_->document();
  // Viewport points are shifted by the scroll bar values into document coordinates; ExactHit
  // returns -1 when the point is not over a character.
  const int position = editor_->document()->documentLayout()->hitTest(
      point +
          QPoint(editor_->horizontalScrollBar()->value(), editor_->verticalScrollBar()->value()),
      Qt::ExactHit);
  if (position < 0) {
    return std::nullopt;
  }
  const QTextCharFormat format = FormatAt(document, position);
  const std::optional<RichLinkType> type = LinkTypeOf(format);
  if (!type) {
    return std::nullopt;
  }
  // The link is the stretch of its colour (and target) around the point, in its line.
  const QTextBlock block = document->findBlock(position);
  const auto same = [&](int at) {
    const QTextCharFormat other = FormatAt(document, at);
    // A neighbour joins the link only when it has the same link type and the same href, so two
    // adjacent links of one colour but different targets stay apart.
    return LinkTypeOf(other) == type && other.anchorHref() == format.anchorHref();
  };
  int start = position;
  while (start > block.position() && same(start - 1)) {
    --start;
  }
  int end = position + 1;
  // block_end leaves out the block separator. Example: a block at position 10 with length 6 holds
  // characters 10 to 14, so end stops at 15.
  const int block_end = block.position() + block.length() - 1;
  while (end < block_end && same(end)) {
    ++end;
  }
  QTextCursor cursor(document);
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  LinkAt link{*type, cursor.selectedText(), format.anchorHref()};
  // An annotation, or a link without its own href, takes its shown text as its target.
  if (link.target.isEmpty() || *type == RichLinkType::kAnnotation) {
    link.target = link.text;
  }
  return link;
}

bool RichTextPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched != editor_->viewport() || !links_enabled_) {
    // Every path ends in the base class handler and returns its result, so the editor still sees
    // every mouse event it would see without this filter.
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() == QEvent::MouseMove) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    editor_->viewport()->setCursor(
        LinkAtPoint(mouse->position().toPoint())
            ? Qt::PointingHandCursor
            : (editor_->isReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor));
  } else if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // A release that ends a drag selection is not taken as a click on a link.
    if (mouse->button() == Qt::LeftButton && !editor_->textCursor().hasSelection()) {
      if (const std::optional<LinkAt> link = LinkAtPoint(mouse->position().toPoint())) {
        // After the editor has handled the click: following may load another document.
        const RichTextLink clicked{link->type, ToUtf8(link->text), ToUtf8(link->target)};
        QMetaObject::invokeMethod(
            this, [this, clicked] { emit LinkClicked(clicked); }, Qt::QueuedConnection);
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool RichTextPage::MakeLink(RichLinkType type, const QString& target, bool underline) {
  QTextCursor cursor = editor_->textCursor();
  if (!cursor.hasSelection()) {
    return false;
  }
  const rich::Colour colour = ColourOfRichLinkType(type);
  QTextCharFormat format;
  format.setForeground(QColor(colour.red, colour.green, colour.blue));
  format.setFontUnderline(underline);
  // An href is stored only when it differs from the selected text; LinkAtPoint turns a missing
  // href back into the text, so either form reads the same.
  const bool has_target =
      type != RichLinkType::kAnnotation && !target.isEmpty() && target != cursor.selectedText();
  format.setAnchor(has_target);
  format.setAnchorHref(has_target ? target : QString());
  cursor.mergeCharFormat(format);
  const int end = cursor.selectionEnd();
  QTextCursor after(editor_->document());
  after.setPosition(end);
  // The space is inserted only when the link reaches the block end; elsewhere the next character
  // already carries its own format.
  if (after.atBlockEnd()) {
    QTextCharFormat plain = after.charFormat();
    plain.setForeground(QColor(Qt::black));
    plain.setFontUnderline(false);
    plain.setAnchor(false);
    plain.setAnchorHref(QString());
    after.insertText(QStringLiteral(" "), plain);
  }
  return true;
}

void RichTextPage::RemoveLink() {
  QTextCursor cursor = editor_->textCursor();
  if (!cursor.hasSelection()) {
    return;
  }
  QTextCharFormat format;
  // The colour is set to black explicitly, so the text ends up black whatever colour it had
  // before.
  format.setForeground(QColor(Qt::black));
  format.setFontUnderline(false);
  format.setAnchor(false);
  format.setAnchorHref(QString());
  cursor.mergeCharFormat(format);
}

}  // namespace mz::gui
