/*
 * Keeps a Qt scroll bar and a core bar in step in both directions. Changes of the core bar are
 * drawn by ShowBar, and the user's moves go back through DragThumb during a drag and through
 * TakeValue otherwise. Showing_ keeps the first direction from setting off the second.
 */
#include "compiler/window/view/v_scroll_bar_view.h"

#include <QVBoxLayout>

#include "compiler/window/code_scroll_bar.h"
#include "shell/view/form_window.h"

namespace pentavore {

VScrollBarView::VScrollBarView(Form& Owner, VScrollBar& Bar, QWidget& Box)
    : QScrollBar(Qt::Vertical, &Box), Owner_(&Owner), Bar_(&Bar) {
  auto* layout = new QVBoxLayout(&Box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(this);
  BarSubscription_ = Bar.Subscribe([this](Control&, Change) { ShowBar(); });
  // The form's controls are gone when it says so; from then on nothing of it is touched.
  FormSubscription_ = Owner.Subscribe([this](Form::Event event) {
    if (event == Form::Event::Destroyed) Owner_ = nullptr, Bar_ = nullptr;
  });
  connect(this, &QScrollBar::sliderMoved, this, [this](int value) {
    if (Bar_ && !Showing_) Bar_->DragThumb(value);
  });
  // While the thumb is held, value changes are left to sliderMoved; the release then hands over
  // the final value.
  connect(this, &QScrollBar::valueChanged, this, [this](int value) {
    if (!isSliderDown()) TakeValue(value);
  });
  connect(this, &QScrollBar::sliderReleased, this, [this] { TakeValue(value()); });
  ShowBar();
}

VScrollBarView::~VScrollBarView() {
  if (!Owner_) return;
  Bar_->Unsubscribe(BarSubscription_);
  Owner_->Unsubscribe(FormSubscription_);
}

void VScrollBarView::ShowBar() {
  if (!Bar_) return;
  Showing_ = true;
  // The range goes first because Qt clamps a value to the range in force: with 0 to 10 still set,
  // 50 would become 10.
  setRange(Bar_->Min(), Bar_->Max());
  setSingleStep(Bar_->SmallChange());
  setPageStep(Bar_->LargeChange());
  if (!isSliderDown()) setValue(Bar_->Value());
  setEnabled(Bar_->Enabled());
  Showing_ = false;
}

void VScrollBarView::TakeValue(int Value) {
  if (!Bar_ || Showing_) return;
  Bar_->SetValue(Value);
  // The core may have kept another value.
  ShowBar();
}

void AttachScrollBars(QWidget& Window) {
  auto* window = qobject_cast<FormWindow*>(&Window);
  if (!window || !window->Model()) return;
  Form& form = *window->Model();
  // The box is the view's Qt parent and deletes it. Nothing here looks for an existing view, so
  // attach once per window.
  for (Control* control : form.Controls())
    if (auto* bar = dynamic_cast<VScrollBar*>(control))
      if (QWidget* box = window->WidgetOf(*bar)) new VScrollBarView(form, *bar, *box);
}

}  // namespace pentavore
