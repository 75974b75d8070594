#include <QApplication>
#include <QDir>
#include <QMetaMethod>
#include <QTest>
#include <vector>

#include "view_tests.h"

namespace pentavore {

QString ScreenshotPath(const QString& fileName) {
  QDir().mkpath(QStringLiteral(PENTAVORE_SCREENSHOT_DIR));
  return QDir(QStringLiteral(PENTAVORE_SCREENSHOT_DIR)).filePath(fileName);
}

std::vector<ViewTestFactory>& ViewTestFactories() {
  static std::vector<ViewTestFactory> factories;
  return factories;
}

}  // namespace pentavore

namespace {

bool HasTestFunction(const QObject& tests, const QByteArray& argument) {
  // A function may be named with a data row: "Function:row".
  const QByteArray name = argument.split(':').first();
  const QMetaObject& meta = *tests.metaObject();
  for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
    if (meta.method(i).name() == name) return true;
  return false;
}

}  // namespace

// Test functions named on the command line go to the test object that has them; an
// object none of whose functions is named is skipped.
int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  std::vector<std::unique_ptr<QObject>> all;
  for (auto make : pentavore::ViewTestFactories()) all.push_back(make());
  auto isFunction = [&all](const QByteArray& argument) {
    for (const auto& tests : all)
      if (HasTestFunction(*tests, argument)) return true;
    return false;
  };
  bool named = false;
  for (int i = 1; i < argc; ++i) named = named || isFunction(argv[i]);

  int failures = 0;
  for (const auto& tests : all) {
    std::vector<char*> arguments{argv[0]};
    bool mine = !named;
    for (int i = 1; i < argc; ++i) {
      if (!isFunction(argv[i]))
        arguments.push_back(argv[i]);
      else if (HasTestFunction(*tests, argv[i]))
        arguments.push_back(argv[i]), mine = true;
    }
    if (mine) failures += QTest::qExec(tests.get(), static_cast<int>(arguments.size()), arguments.data());
  }
  return failures == 0 ? 0 : 1;
}
