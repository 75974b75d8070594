#pragma once
// A scroll bar drawn for a core VScrollBar: it shows the bar's range, page and value, and
// passes the user's moves back (a drag as the thumb passes each line, the value when it is
// let go or stepped).

#include <QScrollBar>

namespace pentavore {

class VScrollBar;
class Form;

class VScrollBarView : public QScrollBar {
 public:
  VScrollBarView(Form& Owner, VScrollBar& Bar, QWidget& Box);
  ~VScrollBarView() override;

 private:
  void ShowBar();
  void TakeValue(int Value);

  Form* Owner_;
  VScrollBar* Bar_;
  int BarSubscription_ = 0;
  int FormSubscription_ = 0;
  bool Showing_ = false;
};

// Gives every VScrollBar of the form a window shows its drawn scroll bar.
void AttachScrollBars(QWidget& Window);

}  // namespace pentavore
