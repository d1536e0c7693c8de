#pragma once
// The program is Chinese throughout, whatever the system's locale: what Qt itself
// formats and words (file sizes, dates and type names in its file chooser, its print
// dialog, its buttons) reads Chinese. What the program writes itself does not depend on
// the locale: its dates are ISO texts and its numbers come from its own formatter.
class QCoreApplication;

namespace ChineseLocale {
// Chinese (China) as Qt's default locale and as the system's locale Qt reads; run before
// the application object is made. The environment that started programs inherit is left
// as it was.
void setUp();
// Qt's own texts in Chinese, for the application's run; after the application object.
void installTranslations(QCoreApplication* app);
} // namespace ChineseLocale
