/*
 * Drives the database setup dialog Tvtform the way a user would, through its named child widgets,
 * and checks what it leaves behind: the sirket row of the company list, the Baglanti section of
 * pelmora.ini, the user key values, and the databases and users on the test MySQL server. init
 * points the program folder at a fresh temporary directory holding a new company list and the
 * template script under yedekler, so every test starts from nothing. fillServerPage records each
 * database and user it names, and cleanup drops them. Dialogs run in test mode, so the messages
 * the form raises are read back in order through Dialogs::shown().
 */
#include "app/companylist.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "app/tvtform.h"
#include "app/userkey.h"
#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "platform/mysqlconnection.h"
#include "platform/programend.h"
#include "platform/programfolder.h"
#include "platform/turkishformats.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSpontaneKeyEvent>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// The closing message shown after a failed installation has been rolled back;
// aFailingTemplateTakesBackWhatWasCreated expects it as the third dialog, after the file picker
// and the server's error.
const QString kFailed = QStringLiteral("İşleminizde bir hata oluştu. Lütfen Tervandel Yazılım ile irtibata geçiniz");

// Opens the company list under its own connection name and reads every row of sirket, keeping the
// columns of the last row read. The map is returned only when exactly one row exists; zero or
// duplicate rows give an empty map, so a field comparison on it fails. An error from opening the
// list is thrown rather than returned.
QVariantMap onlySirketRow()
{
    QVariantMap row;
    const QString conn = QStringLiteral("list_probe");
    QString error;
    if (!CompanyList::open(conn, &error))
        throw std::runtime_error(error.toStdString());
    int rows = 0;
    {
        // The query lives in its own block so that it is destroyed before removeDatabase below; Qt
        // warns about, and keeps, a connection that a query still uses.
        QSqlQuery q(QSqlDatabase::database(conn, false));
        q.exec(QStringLiteral("select * from sirket"));
        while (q.next()) {
            ++rows;
            for (int i = 0; i < q.record().count(); ++i)
                row.insert(q.record().fieldName(i), q.value(i));
        }
    }
    QSqlDatabase::removeDatabase(conn);
    // With two rows, row holds a mix of both rows' values, so it is discarded and not returned.
    return rows == 1 ? row : QVariantMap();
}

// Counts the sirket rows on a separate connection and closes it again.
int sirketCount()
{
    const QString conn = QStringLiteral("list_count");
    CompanyList::open(conn);
    // A failed open or query leaves -1, so a broken read can never pass as an empty list.
    int n = -1;
    {
        QSqlQuery q(QSqlDatabase::database(conn, false));
        if (q.exec(QStringLiteral("select count(*) from sirket")) && q.next())
            n = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(conn);
    return n;
}

// Runs one counting query with :n bound to name against the test server's mysql schema as root. A
// failed query or an empty result throws instead of returning 0, so a count of 0 always comes from
// the server.
int serverCount(const QString& sql, const QString& name)
{
    const QString conn = QStringLiteral("probe");
    MysqlConnection::open(conn, {TestServer::serverText(), QStringLiteral("mysql"), QStringLiteral("root"), {}});
    QSqlQuery q(QSqlDatabase::database(conn, false));
    q.prepare(sql);
    q.bindValue(QStringLiteral(":n"), name);
    if (!q.exec() || !q.next())
        throw std::runtime_error(q.lastError().text().toStdString());
    return q.value(0).toInt();
}

// Reads one key from the Baglanti section of pelmora.ini in the program folder. init pointed that
// folder at a temporary directory, so only what the test or the form wrote there is seen.
QString ini(const QString& key)
{
    return IniFile(ProgramFolder::file(QStringLiteral("pelmora.ini"))).readString(QStringLiteral("Baglanti"), key);
}

// Texts of the list's items in row order, used to compare the form's progress lines.
QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A key press that carries its text, as a keyboard sends it (QTest::keyClicks refuses Ş and ı).
void typeText(QWidget* w, const QString& text, int key = 0)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    // The release completes the click, so the widget sees the same pair a keyboard would send.
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}
}

class VtformTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> folder_;
    // Rebuilt by each showForm; cleanup destroys it before it drops anything on the server.
    std::unique_ptr<Tvtform> form_;
    // Names that fillServerPage gave to the server; cleanup drops them even when a test stops
    // halfway.
    QStringList databases_;
    QStringList users_;
    // Counts ProgramEnd calls through the handler set in init; theConnectButtonWritesItsValues
    // expects it to stay 0.
    int ended_ = 0;

    // Finds a control by object name. A missing name aborts the whole run with qFatal instead of
    // returning null.
    template <typename T = QLineEdit>
    T* control(const char* name)
    {
        T* w = form_->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }

    void showForm()
    {
        form_ = std::make_unique<Tvtform>();
        form_->show();
        QApplication::setActiveWindow(form_.get());
        // Key clicks and focus changes reach the form only once its window is active. A failed
        // QVERIFY here returns from this helper only, so the calling test goes on.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    // The server page filled as a user would, the company code pasted and the box left.
    QString fillServerPage(const QString& codeTyped)
    {
        // The process id keeps names apart between runs sharing one server; with pid 4321 the user
        // becomes vt4321.
        const QString tag = QString::number(QCoreApplication::applicationPid());
        control("RzEdit1")->setText(TestServer::serverText());
        control("RzEdit6")->setText(QStringLiteral("vt") + tag);
        control("RzEdit12")->setText(QStringLiteral("Çiçek Ltd."));
        control("RzEdit13")->setText(QStringLiteral("Ayşe"));
        QLineEdit* code = control("RzEdit5");
        code->setFocus();
        // The code is pasted with Ctrl+V rather than typed, because the box refuses a typed Ş; the
        // Tab that follows leaves the box, which is when the form folds the text.
        QApplication::clipboard()->setText(codeTyped);
        QTest::keyClick(code, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(code, Qt::Key_Tab);
        // The database name is the folded code plus the default period. For example, pasting
        // Şirket4321 leaves Sirket4321 in the box, so the database is Sirket4321_2018. The names
        // are recorded before any install, so cleanup drops them whatever happens.
        const QString dbName = code->text() + QStringLiteral("_2018");
        databases_ << dbName;
        users_ << control("RzEdit6")->text();
        return dbName;
    }

private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
    }

    void init()
    {
        Dialogs::reset();
        ProgramEnd::reset();
        // The handler only counts, so a program end requested by the form does not stop the test
        // run.
        ProgramEnd::setHandler([this] { ++ended_; });
        ended_ = 0;
        folder_ = std::make_unique<QTemporaryDir>();
        // Everything below that is made through ProgramFolder::file lands in this test's own
        // temporary directory.
        ProgramFolder::setForTests(folder_->path());
        QVERIFY(CompanyList::create(CompanyList::path()));
        QVERIFY(QDir().mkpath(folder_->filePath(QStringLiteral("yedekler"))));
        // The template goes to the path the form offers as its default script, which
        // theFormOpensWithItsInitialValues checks in RzEdit4.
        QVERIFY(QFile::copy(TestDb::templatePath(), ProgramFolder::file(QStringLiteral("yedekler/tervandelyazilimvt.sql"))));
        // Clears values left by earlier tests or runs, so a later read can only find what this
        // test's form wrote.
        UserKey::open()->clear();
    }

    void cleanup()
    {
        form_.reset();
        QByteArray sql;
        // Backquotes let a database name carry characters that a bare identifier would not allow.
        for (const QString& db : std::as_const(databases_))
            sql += "DROP DATABASE IF EXISTS `" + db.toUtf8() + "`;";
        // Each user is dropped for both the % host and the localhost host. IF EXISTS makes the
        // drop harmless for a name that was never created, such as after a test that failed before
        // installing.
        for (const QString& u : std::as_const(users_))
            sql += "DROP USER IF EXISTS '" + u.toUtf8() + "'@'%'; DROP USER IF EXISTS '" + u.toUtf8() + "'@'localhost';";
        if (!sql.isEmpty())
            TestServer::runClient({}, sql);
        databases_.clear();
        users_.clear();
    }

    void theFormOpensWithItsInitialValues()
    {
        // The ip is written before the form is built, and RzEdit1 must show it, while every other
        // box shows its fixed default.
        IniFile(ProgramFolder::file(QStringLiteral("pelmora.ini")))
            .writeString(QStringLiteral("Baglanti"), QStringLiteral("ip"), QStringLiteral("sunucu:3307"));
        QVERIFY(FormRegistry::instance().has(QStringLiteral("Tvtform")));
        showForm();
        QCOMPARE(form_->windowTitle(), QStringLiteral("Veritabanı Kurulumu"));
        auto* pages = control<QTabWidget>("PageControl1");
        QCOMPARE(pages->tabText(0), QStringLiteral("VERİTABANI  KURULUMU (Server)"));
        QCOMPARE(pages->tabText(1), QStringLiteral("VERİTABANI  KURULUMU (Uzak Client)"));
        QCOMPARE(control("RzEdit1")->text(), QStringLiteral("sunucu:3307"));
        QCOMPARE(control("RzEdit2")->text(), QStringLiteral("root"));
        QCOMPARE(control("RzEdit3")->text(), QString());
        QCOMPARE(control("RzEdit4")->text(), ProgramFolder::file(QStringLiteral("yedekler/tervandelyazilimvt.sql")));
        QCOMPARE(control("RzEdit6")->text(), QStringLiteral("pelmorauser"));
        // The generated password is exactly eight ASCII letters.
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z]{8}$")).match(control("RzEdit7")->text()).hasMatch());
        auto* period = control<QComboBox>("RzComboBox1");
        QStringList years;
        for (int i = 0; i < period->count(); ++i)
            years << period->itemText(i);
        // The period list runs from 2017 to 2023, and 2018 is selected, which is the year
        // fillServerPage appends to database names.
        QCOMPARE(years, (QStringList{"2017", "2018", "2019", "2020", "2021", "2022", "2023"}));
        QCOMPARE(period->currentText(), QStringLiteral("2018"));
        QCOMPARE(control<QPushButton>("XiButton2")->text(), QStringLiteral("Veritabanı Kurulumuna Başla"));
        QCOMPARE(control<QPushButton>("XiButton3")->text(), QStringLiteral("Bağlantı Kur"));
    }

    // The password is drawn when the form is shown, not again when the window comes back from the
    // taskbar (a show event of the window system), where the user may have noted it already.
    void thePasswordIsDrawnOncePerShowing()
    {
        showForm();
        QLineEdit* password = control("RzEdit7");
        const QString drawn = password->text();
        // A show event marked spontaneous is the kind the window system sends when the window
        // comes back. It is delivered straight through notify, and the password must not change.
        QShowEvent restored;
        QSpontaneKeyEvent::setSpontaneous(&restored);
        QApplication::instance()->notify(form_.get(), &restored);
        QCOMPARE(password->text(), drawn);
        // Hiding and showing again is a non-spontaneous show, so a new eight-letter password is
        // drawn and must differ from the first.
        form_->hide();
        form_->show();
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z]{8}$")).match(password->text()).hasMatch());
        QVERIFY(password->text() != drawn);
    }

    // Rows whose key is 0 are characters that have no Qt key code, so only the event text carries
    // them. Each result starts from Ab: an accepted key is appended, a refused key leaves Ab
    // unchanged, and Backspace removes the b.
    void theCompanyCodeTakesOnlyItsKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("result");
        QTest::newRow("lower-case letter") << "k" << int(Qt::Key_K) << "Abk";
        QTest::newRow("capital letter") << "Z" << int(Qt::Key_Z) << "AbZ";
        QTest::newRow("digit") << "7" << int(Qt::Key_7) << "Ab7";
        QTest::newRow("blank") << " " << int(Qt::Key_Space) << "Ab ";
        QTest::newRow("Ç") << "Ç" << 0 << "AbÇ";
        QTest::newRow("İ") << "İ" << 0 << "Abİ";
        QTest::newRow("ı") << "ı" << 0 << "Abı";
        QTest::newRow("ğ") << "ğ" << 0 << "Abğ";
        // Ş and ş are refused, although Ç, İ, ı and ğ are accepted.
        QTest::newRow("Ş is not among them") << "Ş" << 0 << "Ab";
        QTest::newRow("ş is not among them") << "ş" << 0 << "Ab";
        QTest::newRow("dash") << "-" << int(Qt::Key_Minus) << "Ab";
        QTest::newRow("point") << "." << int(Qt::Key_Period) << "Ab";
        QTest::newRow("é") << "é" << 0 << "Ab";
        QTest::newRow("Backspace") << "\b" << int(Qt::Key_Backspace) << "A";
    }

    void theCompanyCodeTakesOnlyItsKeys()
    {
        QFETCH(QString, text);
        QFETCH(int, key);
        showForm();
        QLineEdit* code = control("RzEdit5");
        code->setFocus();
        // setText bypasses the form's key filtering, so the starting text is the same in every
        // row.
        code->setText(QStringLiteral("Ab"));
        typeText(code, text, key);
        QTEST(code->text(), "result");
    }

    // Taking the form down while the company code has the focus: the box is left after the form's
    // controls are gone, and its exit handler must not run on them (a read of freed memory).
    void destroyedWithTheCodeFocusedTheExitHandlerStaysQuiet()
    {
        showForm();
        QLineEdit* code = control("RzEdit5");
        code->setFocus();
        QVERIFY(code->hasFocus());
        code->setText(QStringLiteral("Şirket"));   // the exit handler would fold it to "Sirket"
        QStringList texts;
        // The connection's context is the box itself, so the lambda disappears with the box. Any
        // text change made while the form is torn down is recorded first.
        connect(code, &QLineEdit::textChanged, code, [&texts](const QString& t) { texts << t; });
        // Destroying the form takes the focus away from the box after its siblings are gone.
        form_.reset();
        QCOMPARE(texts, QStringList());
    }

    void aPastedCodeIsFoldedWhenTheBoxIsLeft()
    {
        showForm();
        QLineEdit* code = control("RzEdit5");
        code->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("Şirket-İğdır"));
        // A paste is not filtered like typed keys, so Ş, İ and ğ and the dash all stay until the
        // box is left.
        QTest::keyClick(code, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(code->text(), QStringLiteral("Şirket-İğdır"));
        // Leaving the box folds the text: Ş becomes S, İ becomes I, ğ becomes g and ı becomes i,
        // while the dash stays, so Şirket-İğdır becomes Sirket-Igdir.
        QTest::keyClick(code, Qt::Key_Tab);
        QCOMPARE(code->text(), QStringLiteral("Sirket-Igdir"));
        QVERIFY(control<QComboBox>("RzComboBox1")->hasFocus());   // the period comes next
    }

    void enterMovesOnAndEscCloses()
    {
        showForm();
        control("RzEdit2")->setFocus();
        // Return moves the focus on to the next box, the way Tab does.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), control("RzEdit3"));
        // Escape hides the dialog and ends it as rejected.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!form_->isVisible());
        QCOMPARE(form_->result(), int(QDialog::Rejected));
    }

    void theInstallButtonInstallsFromTheControls()
    {
        showForm();
        // The pasted code keeps its Ş here. The checks below expect it folded to Sirket in the
        // database name and in sirketkodu, while the company name Çiçek Ltd. is stored unfolded.
        const QString dbName = fillServerPage(QStringLiteral("Şirket%1").arg(QCoreApplication::applicationPid()));
        QCOMPARE(dbName, QStringLiteral("Sirket%1_2018").arg(QCoreApplication::applicationPid()));
        const QString password = control("RzEdit7")->text();
        // The click runs the whole installation before it returns: six progress lines, then two
        // messages in order, then the dialog closes as accepted.
        QTest::mouseClick(control<QPushButton>("XiButton2"), Qt::LeftButton);

        QCOMPARE(items(control<QListWidget>("RzListBox1")),
                 (QStringList{QStringLiteral("Verileriniz Sisteme Kaydediliyor"),
                              QStringLiteral("Veriler Sisteme kaydedildi."),
                              QStringLiteral("Veritabanı Oluşturuluyor"),
                              QStringLiteral("Veritabanı Oluşturuldu."),
                              QStringLiteral("Veritabanı Kullanıcı Bilgileriniz Tanımlanıyor."),
                              QStringLiteral("Veritabanı Kullanıcı Bilgileriniz Tanımlandı..")}));
        const QList<Dialogs::Shown> shown = Dialogs::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).text, QStringLiteral("İşleminiz başarı ile gerçekleştirildi. Programı yeniden başlatmanız gereklidir"));
        QCOMPARE(shown.at(1).text, QStringLiteral("Yedek Başarı İle Yüklendi."));
        QVERIFY(!form_->isVisible());
        QCOMPARE(form_->result(), int(QDialog::Accepted));

        // The new company row holds the texts of the page's boxes, the chosen period, the folded
        // database name, the user named in RzEdit6 and the drawn password.
        const QVariantMap row = onlySirketRow();
        QCOMPARE(row.value("firma").toString(), QStringLiteral("Çiçek Ltd."));
        QCOMPARE(row.value("yetkili").toString(), QStringLiteral("Ayşe"));
        QCOMPARE(row.value("sirketkodu").toString(), QStringLiteral("Sirket%1").arg(QCoreApplication::applicationPid()));
        QCOMPARE(row.value("donem").toString(), QStringLiteral("2018"));
        QCOMPARE(row.value("vtadi").toString(), dbName);
        QCOMPARE(row.value("kul_adi").toString(), users_.last());
        QCOMPARE(row.value("sifre").toString(), password);
        QCOMPARE(ini(QStringLiteral("ip")), TestServer::serverText());
        QCOMPARE(ini(QStringLiteral("db")), dbName);
        // The drawn password is also stored in the user key values under Pass.
        QCOMPARE(UserKey::read(QStringLiteral("Pass")).toString(), password);
        // The ayarlar table exists in the new database only if the template script was replayed
        // into it.
        QCOMPARE(serverCount(QStringLiteral("select count(*) from information_schema.tables where table_schema=:n"
                                            " and table_name='ayarlar'"), dbName), 1);
    }

    // The broken script is picked through "Dosyayı Seç"; the replay fails after the database, both users
    // and the list row were made, and all of them are taken back. The workstation values stay.
    void aFailingTemplateTakesBackWhatWasCreated()
    {
        // The first statement is valid SQL and the second is not, so the replay fails partway,
        // after the server objects have been made.
        const QString broken = folder_->filePath(QStringLiteral("bozuk.sql"));
        {
            QFile f(broken);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("CREATE TABLE yarim (id INT);\nBU BIR SQL DEGIL;\n");
        }
        showForm();
        const QString dbName = fillServerPage(QStringLiteral("Bozuk%1").arg(QCoreApplication::applicationPid()));
        // The next file dialog answers with the broken script's path, and XiButton1 must put that
        // path into RzEdit4.
        Dialogs::answerNextFile(broken);
        QTest::mouseClick(control<QPushButton>("XiButton1"), Qt::LeftButton);
        QCOMPARE(control("RzEdit4")->text(), broken);
        QTest::mouseClick(control<QPushButton>("XiButton2"), Qt::LeftButton);

        const QList<Dialogs::Shown> shown = Dialogs::shown();
        // Exactly three dialogs appear, in this order: the file picker, the server's own error
        // text under the caption Yedeğiniz yüklenemedi, and the closing failure message.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(0).kind, Dialogs::Kind::OpenFile);
        QCOMPARE(shown.at(0).caption, QStringLiteral("Tervandel Yedek Yükleme"));
        QCOMPARE(shown.at(0).filter, QStringLiteral("Tervandel Yedek Dosyası (*.sql)"));
        QCOMPARE(shown.at(1).kind, Dialogs::Kind::Error);
        QVERIFY2(shown.at(1).text.contains(QStringLiteral("You have an error in your SQL syntax")),
                 qPrintable(shown.at(1).text));
        QCOMPARE(shown.at(1).caption, QStringLiteral("Yedeğiniz yüklenemedi"));
        QCOMPARE(shown.at(2).text, kFailed);

        // The database, the user and the company row are all gone afterwards.
        QCOMPARE(serverCount(QStringLiteral("select count(*) from information_schema.schemata where schema_name=:n"),
                             dbName), 0);
        QCOMPARE(serverCount(QStringLiteral("select count(*) from mysql.user where User=:n"), users_.last()), 0);
        QCOMPARE(sirketCount(), 0);
        // The ini db key and the Program user key value are still written despite the failure.
        QCOMPARE(ini(QStringLiteral("db")), dbName);
        QCOMPARE(UserKey::read(QStringLiteral("Program")).toString(), QStringLiteral("Pelmora Cari"));
        // The last progress line is the user step's, so the failure came after the users were
        // defined and before any later line.
        QCOMPARE(items(control<QListWidget>("RzListBox1")).last(),
                 QStringLiteral("Veritabanı Kullanıcı Bilgileriniz Tanımlandı.."));
    }

    void theConnectButtonWritesItsValues()
    {
        // An empty database that already exists, named by TestDb, is the one the connect button
        // must point the workstation at.
        TestDb existing(QStringLiteral("vtbag"), TestDb::Content::Empty);
        QVERIFY2(existing.ok(), qPrintable(existing.error()));
        // The login form that follows works on the data module and its company list, as at start.
        Tdm module;
        // dm is the global data module that the login form which follows uses. It must point at a
        // live module, with the company list open under Tdm::sirketconn, before the button is
        // pressed.
        dm = &module;
        QVERIFY(CompanyList::open(Tdm::sirketconn));
        QStringList loginForms;
        // Every modal dialog opened during the test is recorded by class name and rejected at
        // once, so the login form cannot block the test.
        Dialogs::setModalHandler([&](QDialog& d) {
            loginForms << d.metaObject()->className();
            return int(QDialog::Rejected);
        });
        showForm();
        // The period is set while the server page is current. A donem of 2020 in the row shows
        // that the connect path reads the same combo box.
        control<QComboBox>("RzComboBox1")->setCurrentText(QStringLiteral("2020"));
        control<QTabWidget>("PageControl1")->setCurrentIndex(1);
        control("RzEdit8")->setText(TestServer::serverText());
        control("RzEdit9")->setText(existing.name());
        control("RzEdit14")->setText(QStringLiteral("Çiçek Ltd."));
        control("RzEdit15")->setText(QStringLiteral("Ayşe"));
        // Connecting to an existing database adds one progress line and one message. The program
        // is not ended, because ended_ stays 0.
        QTest::mouseClick(control<QPushButton>("XiButton3"), Qt::LeftButton);

        QCOMPARE(items(control<QListWidget>("RzListBox1")), QStringList{QStringLiteral("Verileriniz Sisteme Kaydediliyor")});
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Veriler Sisteme kaydedildi."));
        QCOMPARE(ended_, 0);
        QCOMPARE(ini(QStringLiteral("db")), existing.name());
        QCOMPARE(ini(QStringLiteral("ip")), TestServer::serverText());
        QCOMPARE(ini(QStringLiteral("user")), QStringLiteral("63a9f0ea7bb98050796b649e85481845"));   // MD5 of "root"
        QCOMPARE(ini(QStringLiteral("pass")), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));   // MD5 of ""
        QCOMPARE(UserKey::read(QStringLiteral("Program")).toString(), QStringLiteral("Pelmora Cari"));
        QCOMPARE(UserKey::read(QStringLiteral("User")).toString(), QStringLiteral("root"));
        QCOMPARE(UserKey::read(QStringLiteral("Pass")).toString(), QString());
        // kurulum holds the date the connect button was pressed, read back as a QDate.
        QCOMPARE(UserKey::read(QStringLiteral("kurulum")).toDate(), QDate::currentDate());

        const QVariantMap row = onlySirketRow();
        // Here the company name is stored folded, Çiçek becoming Cicek, while the contact person
        // Ayşe keeps its ş.
        QCOMPARE(row.value("firma").toString(), QStringLiteral("Cicek Ltd."));
        QCOMPARE(row.value("yetkili").toString(), QStringLiteral("Ayşe"));
        // On this page the company code, the database name and the user all come from the remote
        // page and the root login, with an empty password.
        QCOMPARE(row.value("sirketkodu").toString(), existing.name());
        QCOMPARE(row.value("tarih").toString(), TurkishFormat::shortDate(QDate::currentDate()));
        QCOMPARE(row.value("donem").toString(), QStringLiteral("2020"));
        QCOMPARE(row.value("vtadi").toString(), existing.name());
        QCOMPARE(row.value("kul_adi").toString(), QStringLiteral("root"));
        QCOMPARE(row.value("sifre").toString(), QString());
        // The login form follows once it is built.
        QCOMPARE(loginForms, FormRegistry::instance().has(QStringLiteral("Tkulgiris"))
                                 ? QStringList{QStringLiteral("Tkulgiris")} : QStringList());
    }
};

// QTEST_MAIN creates the QApplication that the widgets, the clipboard and the key events need.
QTEST_MAIN(VtformTest)
#include "tst_vtform.moc"
