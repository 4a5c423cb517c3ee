/*
 * Checks that useTurkishForQt makes Qt's own texts Turkish when the default locale starts out as
 * US English. It covers month and day names and number format, the calendar widget's month button
 * and weekday header, standard dialog buttons, and the file dialog's detail view after
 * Dialogs::prepareFileDialog. initTestCase runs first, and every later test reads the default
 * locale and the translations it installs.
 */
#include "app/qtturkish.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

// What the program sets up at start, before its first window: Qt's own texts in Turkish on any machine.
class QtTurkishTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // English is set first so that a pass can't come from the test machine's own locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));   // a machine set to English
        QVERIFY2(useTurkishForQt(*qApp), "Qt's Turkish translations (qt6-translations-l10n) are not installed");
    }

    void namesAndNumbersAreTurkish()
    {
        const QLocale locale;
        QCOMPARE(locale.language(), QLocale::Turkish);
        // monthName and dayName count from 1: month 12 is December and day 1 is Monday.
        QCOMPARE(locale.monthName(12), QStringLiteral("Aralık"));
        QCOMPARE(locale.dayName(1), QStringLiteral("Pazartesi"));
        QCOMPARE(locale.firstDayOfWeek(), Qt::Monday);
        // 1234.5 with two decimals becomes "1.234,50": a dot groups thousands and a comma
        // separates the decimals.
        QCOMPARE(locale.toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
    }

    // The "Döviz - Takvim" calendar is a QCalendarWidget: its month button and day header.
    void theCalendarSpeaksTurkish()
    {
        QCalendarWidget calendar;
        // A date in December makes the month button show that month's name.
        calendar.setSelectedDate(QDate(2024, 12, 2));
        calendar.show();
        // These object names are Qt's names for the calendar's inner widgets; findChild returns
        // null if one isn't found, and the QVERIFY catches that.
        auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text(), QStringLiteral("Aralık"));
        auto* days = calendar.findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(days);
        QStringList header;
        // Row 0 holds the day names, read across columns 1 to 7; with Monday as first day they run
        // Monday to Sunday.
        for (int column = 1; column <= 7; ++column)
            header << days->model()->index(0, column).data().toString();
        QCOMPARE(header, (QStringList{"Pzt", "Sal", "Çar", "Per", "Cum", "Cmt", "Paz"}));
    }

    void standardButtonsAreTurkish_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << "İptal";
        QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << "&Evet";
        QTest::newRow("No") << int(QDialogButtonBox::No) << "&Hayır";
    }

    void standardButtonsAreTurkish()
    {
        QFETCH(int, button);
        // The box holds only the button under test, so button() can't return a different one.
        QDialogButtonBox box{QDialogButtonBox::StandardButton(button)};
        QTEST(box.button(QDialogButtonBox::StandardButton(button))->text(), "text");
    }

    // The pickers list a folder as "Klasör" and dates as the program writes them, not "Folder" and "12 Dec 2026".
    void filePickersSpeakTurkish()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("Faturalar")));
        // The dialog starts in a folder whose only entry is Faturalar, so the model has exactly
        // one row to read.
        QFileDialog picker(nullptr, QStringLiteral("Kaydet"), root.path());
        Dialogs::prepareFileDialog(picker);
        picker.setViewMode(QFileDialog::Detail);
        picker.show();
        auto* view = picker.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(view);
        const QAbstractItemModel* files = view->model();
        // The file system model fills in the background, so QTRY_COMPARE waits until the row
        // appears.
        QTRY_COMPARE(files->rowCount(view->rootIndex()), 1);
        const auto cell = [&](int column) { return files->index(0, column, view->rootIndex()).data().toString(); };
        QCOMPARE(cell(0), QStringLiteral("Faturalar"));
        QCOMPARE(cell(2), QStringLiteral("Klasör"));
        const QDateTime changed = QFileInfo(root.filePath(QStringLiteral("Faturalar"))).lastModified();
        // The modified column must match the folder's own timestamp in dd.MM.yyyy HH:mm, the
        // program's date style.
        QCOMPARE(cell(3), changed.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        QCOMPARE(files->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Değiştirilme Tarihi"));
        // The icon provider's "%1 File" type text is checked through translate directly, with xml
        // filled in.
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "%1 File").arg(QStringLiteral("xml")),
                 QStringLiteral("xml Dosyası"));
    }
};

QTEST_MAIN(QtTurkishTest)
#include "tst_qtturkish.moc"
