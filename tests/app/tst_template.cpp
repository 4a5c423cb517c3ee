/*
 * Checks the database template and the start-up schema check against each other, using Qt Test.
 * Most cases open a fresh TestDb named "tpl" and check its ok() first. They then read
 * information_schema or write and read rows, comparing the results as lists of pipe-joined strings
 * produced by the helpers in the anonymous namespace. The later cases remove or alter part of the
 * template, run OwnSchema::ensure, and require that it rebuilds the template's definitions,
 * reports what it made in its made list, and changes nothing on a second run. initTestCase must
 * run first: it points the program folder at a temporary directory, where the upgrade log is read
 * from, and creates the one shared database used by the data-driven row cases.
 */
#include "app/ownschema.h"
#include "app/schemaupgrade.h"
#include "platform/programfolder.h"
#include "tests/support/testdb.h"

#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <tuple>

namespace {

// Every table and column that some screen reads or writes.
const char* const documentedColumns[] = {
    "ayarlar.adres", "ayarlar.efaturafirma", "ayarlar.ekulad", "ayarlar.esifre", "ayarlar.firmaismi",
    "ayarlar.firmaunvani", "ayarlar.id", "ayarlar.il", "ayarlar.ilce", "ayarlar.mailadresi",
    "ayarlar.mailserver", "ayarlar.mersisno", "ayarlar.onlineodeme1", "ayarlar.optik", "ayarlar.orginator",
    "ayarlar.saglikmodulu", "ayarlar.sifre", "ayarlar.smssifre", "ayarlar.smsuser", "ayarlar.smtpport",
    "ayarlar.ticsicil", "ayarlar.vergidairesi", "ayarlar.vergino",
    "bankahareketleri.aciklama", "bankahareketleri.alacak", "bankahareketleri.bakiye",
    "bankahareketleri.bankaid", "bankahareketleri.borc", "bankahareketleri.degistiren",
    "bankahareketleri.degistirmetarihi", "bankahareketleri.evrakno", "bankahareketleri.ggtur",
    "bankahareketleri.id", "bankahareketleri.islemsaati", "bankahareketleri.islemtarihi",
    "bankahareketleri.islemturu", "bankahareketleri.kaydeden", "bankahareketleri.kayittarihi",
    "bankahareketleri.silindi", "bankahareketleri.toplam",
    "bankalar.adres", "bankalar.bankaadi", "bankalar.degistiren", "bankalar.degistirmetarihi",
    "bankalar.email", "bankalar.hesapno", "bankalar.iban", "bankalar.id", "bankalar.kaydeden",
    "bankalar.kayittarihi", "bankalar.note", "bankalar.subekodu", "bankalar.subesi", "bankalar.telefon",
    "bankalar.websitesi", "bankalar.yetkilisi",
    "bilgilendirmeler.cari", "bilgilendirmeler.durum", "bilgilendirmeler.gonderen", "bilgilendirmeler.id",
    "bilgilendirmeler.iletimtarih", "bilgilendirmeler.mesaj", "bilgilendirmeler.mesajid",
    "bilgilendirmeler.mesajsekli", "bilgilendirmeler.personel", "bilgilendirmeler.tarih",
    "bilgilendirmeler.tservisid",
    "birimler.birimadi", "birimler.id",
    "cari.aciklama", "cari.adres1", "cari.adres2", "cari.adres3", "cari.cammodeli", "cari.camrengi",
    "cari.canli_cari_kodu", "cari.cari_adi", "cari.cari_kodu", "cari.cari_soyadi", "cari.cinsiyet", "cari.degistiren",
    "cari.degistirmetarihi", "cari.dogumtarihi", "cari.durum", "cari.email", "cari.emailbilgi", "cari.esifre",
    "cari.firma_adi", "cari.grup", "cari.gsm", "cari.hcari", "cari.id", "cari.il", "cari.ilce", "cari.iskonto",
    "cari.kartno", "cari.kaydeden", "cari.kayittarihi", "cari.meslek", "cari.root", "cari.sagdaimiax",
    "cari.sagdaimicyl", "cari.sagdaimisph", "cari.sagyakax", "cari.sagyakcyl", "cari.sagyaksph",
    "cari.silindi", "cari.smsbilgi", "cari.soldaimiax", "cari.soldaimicyl", "cari.soldaimisph",
    "cari.solyakax", "cari.solyakcyl", "cari.solyaksph", "cari.sonislemtarihi", "cari.telefon",
    "cari.telefonbilgi", "cari.vergidairesi", "cari.verginumarasi", "cari.websitesi",
    "caribakiye.alacaksayisi", "caribakiye.alacaktoplami", "caribakiye.borcsayisi", "caribakiye.borctoplami",
    "caribakiye.cari", "caribakiye.farksayisi", "caribakiye.farktoplami", "caribakiye.hareketsayisi",
    "caridosyalar.aciklama", "caridosyalar.cari", "caridosyalar.dosya", "caridosyalar.id",
    "caridosyalar.tarih",
    "carigruplar.grupadi", "carigruplar.id",
    "carihareketler.aciklama", "carihareketler.alacak", "carihareketler.ba", "carihareketler.bakiye",
    "carihareketler.bankaid", "carihareketler.borc", "carihareketler.cari", "carihareketler.evrakno",
    "carihareketler.id", "carihareketler.islem", "carihareketler.kasaid", "carihareketler.kaydeden",
    "carihareketler.kayittarihi", "carihareketler.odemesekli", "carihareketler.parabirimi",
    "carihareketler.sonislemtarihi", "carihareketler.tarih", "carihareketler.toplam",
    "carihareketler.vadetarihi",
    "ceksenetler.aciklama", "ceksenetler.bankaadi", "ceksenetler.bankahesapno", "ceksenetler.bankakodu",
    "ceksenetler.carikodu", "ceksenetler.ceksenetdurumu", "ceksenetler.ceksenetno", "ceksenetler.ceksenetturu",
    "ceksenetler.degistiren", "ceksenetler.degistirmetarihi", "ceksenetler.iban", "ceksenetler.id",
    "ceksenetler.islemtarihi", "ceksenetler.kaydeden", "ceksenetler.kayittarihi", "ceksenetler.tutar",
    "ceksenetler.vadetarihi",
    "cihazislemler.id", "cihazislemler.islem", "cihazislemler.islemturu", "cihazislemler.onay",
    "cihazislemler.tutar",
    "cihazturleri.cihazturu", "cihazturleri.id",
    "depolar.depoadi", "depolar.durum", "depolar.id",
    "doviz.dolar_alis", "doviz.dolar_satis", "doviz.euro_alis", "doviz.euro_satis", "doviz.guncel", "doviz.id",
    "doviz.saat",
    "fatura.aciklama", "fatura.aratoplam", "fatura.beyanedilen", "fatura.cari_id", "fatura.fatura_turu",
    "fatura.faturano", "fatura.faturatarihi", "fatura.geneltoplam", "fatura.id", "fatura.iskontotoplam",
    "fatura.kapat", "fatura.kdv", "fatura.matrahlar", "fatura.odemesekli", "fatura.parabirimi",
    "fatura.istasyon", "fatura.sevktarihi", "fatura.silindi", "fatura.sonyazma", "fatura.tevkifat", "fatura.tevkifatoran",
    "fatura.tevkifedilen", "fatura.yazi",
    "faturadetay.aratoplam", "faturadetay.birim", "faturadetay.depo", "faturadetay.fatura_id",
    "faturadetay.fiyat", "faturadetay.hizmetbitis", "faturadetay.id", "faturadetay.iskonto",
    "faturadetay.iskontotutari", "faturadetay.kdv", "faturadetay.kdvdh", "faturadetay.kdvtutari",
    "faturadetay.miktar", "faturadetay.sadet", "faturadetay.sonyazma", "faturadetay.stok_kodu", "faturadetay.temelmiktar",
    "faturadetay.uhdet", "faturadetay.urun_adi", "faturadetay.urun_kodu", "faturadetay.uruntur",
    "ggturleri.ggtur", "ggturleri.id",
    "gruplar.grupadi", "gruplar.id", "gruplar.ustgrup",
    "hastaislemler.alerjibilgisi", "hastaislemler.alerjisi", "hastaislemler.bhastalik", "hastaislemler.cari",
    "hastaislemler.hassasiyet", "hastaislemler.hastaligi", "hastaislemler.hormontedavisi", "hastaislemler.id",
    "hastaislemler.ilacdurumu", "hastaislemler.kilac", "hastaislemler.kilsekli", "hastaislemler.kilyapisi",
    "hastaislemler.taksitsayisi", "hastaislemler.tavsiyeler", "hastaislemler.tedavidensonrasi",
    "hastaislemler.teshis", "hastaislemler.tutar", "hastaislemler.yapilacaklar",
    "hatirlatmalar.aciklama", "hatirlatmalar.baslangic", "hatirlatmalar.baslik", "hatirlatmalar.bitis",
    "hatirlatmalar.hatirlatma", "hatirlatmalar.id", "hatirlatmalar.saat",
    "islemisaret.oturum", "islemisaret.sira", "islemisaret.zaman",
    "kasa.aciklama", "kasa.degistiren", "kasa.degistirmetarihi", "kasa.evrakno", "kasa.ggtur", "kasa.id",
    "kasa.islem", "kasa.kasa", "kasa.kaydeden", "kasa.kayittarihi", "kasa.tarih", "kasa.tutar",
    "kasalar.aciklama", "kasalar.durum", "kasalar.id", "kasalar.kasaadi", "kasalar.tarih", "kasalar.yetkili",
    "kategoriler.id", "kategoriler.kategoriadi",
    "kullanicilar.adsoyad", "kullanicilar.aktif", "kullanicilar.id", "kullanicilar.kulad",
    "kullanicilar.online", "kullanicilar.paragorme", "kullanicilar.sifre", "kullanicilar.songiris",
    "kullanicilar.yetki", "kullanicilar.yetkiler",
    "markalar.id", "markalar.markaadi",
    "rootgruplar.degistiren", "rootgruplar.degistirentarihi", "rootgruplar.id", "rootgruplar.kaydeden",
    "rootgruplar.kayittarihi", "rootgruplar.onay", "rootgruplar.rootadi",
    "sqller.id", "sqller.sql", "sqller.sqlbaslik",
    "stokalislar.alisfiyat", "stokalislar.id", "stokalislar.stok_id",
    "stokbirimler.birimadi", "stokbirimler.carpan", "stokbirimler.id", "stokbirimler.stokid",
    "stokbirimler.varsayilan",
    "stoketiketler.barkod", "stoketiketler.fiyat", "stoketiketler.id", "stoketiketler.stokadi",
    "stoketiketler.stokkodu",
    "stokfiyatlar.birim", "stokfiyatlar.degistiren", "stokfiyatlar.degistirmetarihi", "stokfiyatlar.fiyat",
    "stokfiyatlar.fiyatbaslik", "stokfiyatlar.id", "stokfiyatlar.kaydeden", "stokfiyatlar.kayittarihi",
    "stokfiyatlar.stokid", "stokfiyatlar.tur",
    "stokfiyatturleri.fiyattanimi", "stokfiyatturleri.id", "stokfiyatturleri.tur",
    "stokhareketleri.aciklama", "stokhareketleri.depo", "stokhareketleri.evrakno", "stokhareketleri.faturano",
    "stokhareketleri.id", "stokhareketleri.islem", "stokhareketleri.islemturu", "stokhareketleri.islemtutari",
    "stokhareketleri.kaydeden", "stokhareketleri.kayittarihi", "stokhareketleri.miktar",
    "stokhareketleri.miktarbirim", "stokhareketleri.stok_id", "stokhareketleri.stokadet",
    "stokhareketleri.tarih", "stokhareketleri.temelmiktar", "stokhareketleri.urunfiyati",
    "stokkartlar.adet", "stokkartlar.altgrubu", "stokkartlar.anabirim", "stokkartlar.aragrubu",
    "stokkartlar.barkodno", "stokkartlar.barkodno2", "stokkartlar.barkodno3", "stokkartlar.barkodno4",
    "stokkartlar.barkodno5", "stokkartlar.birim", "stokkartlar.canli_stok_kodu", "stokkartlar.goz", "stokkartlar.grnt_bas",
    "stokkartlar.grnt_sur", "stokkartlar.grubu", "stokkartlar.hizliurun", "stokkartlar.id",
    "stokkartlar.kayittarih", "stokkartlar.kdvdurum", "stokkartlar.kdvorani", "stokkartlar.marka",
    "stokkartlar.minseviye", "stokkartlar.ortalamaalis", "stokkartlar.ozelliktanimi", "stokkartlar.raf",
    "stokkartlar.satisfiyati", "stokkartlar.silindi", "stokkartlar.stok_adi", "stokkartlar.stok_kodu",
    "stokkartlar.stokdurumu", "stokkartlar.stokresim", "stokkartlar.stokuyari", "stokkartlar.webgorunum",
    "stokkarzarar.id",
    "stoksayim.adet", "stoksayim.barkodno", "stoksayim.id", "stoksayim.kulid", "stoksayim.stokadi",
    "stoksayim.stokid",
    "taksithareketler.aciklama", "taksithareketler.id", "taksithareketler.odendi", "taksithareketler.taksitid",
    "taksithareketler.tarih", "taksithareketler.tutar",
    "taksitler.cari", "taksitler.carihareketid", "taksitler.id", "taksitler.islemtarihi", "taksitler.kalan",
    "taksitler.pesinat", "taksitler.tahsilat", "taksitler.taksitsayisi", "taksitler.taksittutari",
    "taksitler.toplamborc",
    "teknikservis.aciklama", "teknikservis.barkodno", "teknikservis.birimi", "teknikservis.cari",
    "teknikservis.cihazadi", "teknikservis.cihazaksesuar", "teknikservis.cihazdurumu",
    "teknikservis.cihazkodu", "teknikservis.cihazserino", "teknikservis.cihazturu", "teknikservis.ckodu",
    "teknikservis.garantiay", "teknikservis.garantidurumu", "teknikservis.garantiyil", "teknikservis.id",
    "teknikservis.iskonto", "teknikservis.islemdurumu", "teknikservis.islemfiyati",
    "teknikservis.islemibitiren", "teknikservis.serviskodu", "teknikservis.sikayet",
    "teknikservis.sonlandirmatarihi", "teknikservis.tahminiteslimsaati", "teknikservis.tahminiteslimtarihi",
    "teknikservis.teslimalan", "teknikservis.teslimtarihi", "teknikservis.ucret",
    "teknikservis.yapilacakislemler", "teknikservis.yapilanlar",
    "tevkifat.aciklama", "tevkifat.id", "tevkifat.kodu", "tevkifat.oran", "tevkifat.yuzde",
    "urunhizmettakip.birim", "urunhizmettakip.bitistarih", "urunhizmettakip.cari", "urunhizmettakip.durum",
    "urunhizmettakip.id", "urunhizmettakip.islemtarih", "urunhizmettakip.miktar", "urunhizmettakip.ogiptal",
    "urunhizmettakip.silindi", "urunhizmettakip.urunhizmetadi", "urunhizmettakip.uruntur",
    "uygulamatakip.aciklama", "uygulamatakip.atis", "uygulamatakip.cari", "uygulamatakip.id",
    "uygulamatakip.jul", "uygulamatakip.tarih", "uygulamatakip.uygulamaadi",
};

// The start-up schema upgrade's column modifications as the upgrade sends them (table names in lower
// case). On a database made from the template they must change nothing.
const char* const upgradeModifications[] = {
    " ALTER TABLE cihazislemler MODIFY  onay smallint(1)",
    " ALTER TABLE stokkartlar MODIFY  adet DECIMAL(15,3) DEFAULT 0",
    " ALTER TABLE stokhareketleri MODIFY  miktar numeric(10,3) default 1",
    " ALTER TABLE stokhareketleri MODIFY  temelmiktar numeric(10,3) default 1",
    " ALTER TABLE stokhareketleri MODIFY  urunfiyati numeric(10,3) default 0",
    " ALTER TABLE stokhareketleri MODIFY  stokadet numeric(10,3) default 1",
    " ALTER TABLE fatura MODIFY  aratoplam numeric(10,2) default 0",
    " ALTER TABLE faturadetay MODIFY  fiyat numeric(10,4) default 0",
    " ALTER TABLE faturadetay MODIFY  miktar numeric(10,3) default 1",
    " ALTER TABLE faturadetay MODIFY  temelmiktar numeric(10,3) default 1",
    " ALTER TABLE faturadetay MODIFY  sadet numeric(10,3) default 1",
    " ALTER TABLE faturadetay MODIFY  kdv varchar(100) default 18",
    " ALTER TABLE faturadetay MODIFY  kdvtutari numeric(10,4) default 0",
    " ALTER TABLE faturadetay MODIFY  aratoplam numeric(10,4) default 0",
};

// The indexes the invoice list, the running balance and an installment collection read by: table, index name
// and its columns in order.
const char* const hotPathIndexes[] = {
    "fatura|idx_fatura_cari_tur_kapat|cari_id,fatura_turu,kapat",
    "fatura|idx_fatura_tur_kapat_silindi|fatura_turu,kapat,silindi",
    "faturadetay|idx_faturadetay_fatura_id|fatura_id,stok_kodu",
    "carihareketler|idx_carihareketler_yuruyen|cari,id,borc,alacak",
    "taksithareketler|idx_taksithareketler_taksitid|taksitid,odendi",
};

// Runs one query with :db bound to the schema name and returns one string per result row, fields
// joined by '|' and SQL null written as "<null>". For example, a row ("decimal(15,3)", "YES",
// null) becomes "decimal(15,3)|YES|<null>". Every caller compares these strings exactly, so the
// expected texts in the cases must follow this format. A failed query throws std::runtime_error
// carrying the driver's error text instead of returning a partial list.
QStringList rows(QSqlDatabase db, const QString& sql, const QString& schema)
{
    QSqlQuery q(db);
    q.prepare(sql);
    // Every query passed in contains :db. Queries that do not filter by schema keep the
    // placeholder through a ":db<>''" condition, which holds for any non-empty schema name.
    q.bindValue(QStringLiteral(":db"), schema);
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    QStringList out;
    while (q.next()) {
        QStringList fields;
        // The column count is read from the current record, so the same helper serves queries of
        // any width.
        for (int i = 0; i < q.record().count(); ++i)
            fields << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

// Type, nullability and default of every column: what a column modification could change.
QStringList columnDefinitions(QSqlDatabase db, const QString& schema)
{
    // Lower-casing the names and ordering by table and then column gives two snapshots of the same
    // schema identical lists, whatever case the statements in between used.
    return rows(db,
                QStringLiteral("select lower(table_name), lower(column_name), column_type, is_nullable, column_default "
                               "from information_schema.columns where table_schema=:db order by 1, 2"),
                schema);
}

// One string per non-primary index, in the form "table|index|col1,col2", with the columns in key
// order through seq_in_index. This is the same form as the hotPathIndexes entries. For example,
// the invoice-list index reads "fatura|idx_fatura_cari_tur_kapat|cari_id,fatura_turu,kapat". Only
// the table and column names are lower-cased; the index name stays as stored.
QStringList indexesOf(QSqlDatabase db, const QString& schema)
{
    return rows(db,
                QStringLiteral("select concat(lower(table_name), '|', index_name, '|', "
                               "group_concat(lower(column_name) order by seq_in_index separator ',')) "
                               "from information_schema.statistics where table_schema=:db and index_name<>'PRIMARY' "
                               "group by table_name, index_name order by 1"),
                schema);
}

// Table names are returned as stored, not lower-cased, so comparing them with the lower-case
// documented names also requires the template's table names to be lower case.
QStringList tablesOf(QSqlDatabase db, const QString& schema)
{
    return rows(db, QStringLiteral("select table_name from information_schema.tables where table_schema=:db order by 1"),
                schema);
}

}

// Each private slot is a test case run by QTest in order of declaration. A slot ending in _data
// supplies the rows for the slot of the same name without that suffix.
class TemplateTest : public QObject {
    Q_OBJECT
    // One database for the row round trips: each case inserts its own row and reads only that row back.
    std::unique_ptr<TestDb> rowsDb_;
    // QTemporaryDir creates the directory when the test object is built and removes it, with the
    // log, when the object is destroyed.
    QTemporaryDir programFolder_;   // where the upgrade's log goes

private slots:
    // Runs once before the first case.
    void initTestCase()
    {
        // This must happen before any OwnSchema::ensure call, so that the log later opened through
        // SchemaUpgrade::logPath is the one written into this temporary folder.
        ProgramFolder::setForTests(programFolder_.path());
        // ok() is not checked here. Each row case checks it instead, so a failed set-up fails
        // every one of those cases with the database's own error text.
        rowsDb_ = std::make_unique<TestDb>(QStringLiteral("tplrows"));
    }
    void cleanupTestCase()
    {
        // The shared database is released before the program-folder override is undone, the
        // reverse of the set-up order.
        rowsDb_.reset();
        ProgramFolder::setForTests(QString());
    }

    // Passes when building the template database reports no error and leaves at least one table in
    // it.
    void replaysIntoAnEmptyDatabase()
    {
        TestDb db(QStringLiteral("tpl"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // database() is the schema of the connection TestDb uses, so this counts the template's
        // tables, not another schema's.
        QVERIFY(db.scalar(QStringLiteral("select count(*) from information_schema.tables where table_schema=database()"))
                    .toInt() > 0);
    }

    // The check is one-way for columns, because the template may have columns the list does not
    // name. For tables it is two-way.
    void documentedColumnsExist()
    {
        TestDb db(QStringLiteral("tpl"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QSqlDatabase c = db.connect(db.name());
        // Names are lower-cased before joining, so a column stored as "Cari_Adi" still matches the
        // documented "cari.cari_adi".
        const QStringList present = rows(
            c, QStringLiteral("select concat(lower(table_name), '.', lower(column_name)) from information_schema.columns "
                              "where table_schema=:db"),
            db.name());
        // The set makes each lookup in the loop below a hash lookup instead of a scan of the list.
        const QSet<QString> have(present.begin(), present.end());

        QStringList missing;
        QSet<QString> documentedTables;
        for (const char* entry : documentedColumns) {
            const QString name = QString::fromLatin1(entry);
            // The text before the first dot is the table. For example, "caribakiye.cari" adds
            // "caribakiye", so the tables made by the start-up check must also be in the template.
            documentedTables.insert(name.section(QLatin1Char('.'), 0, 0));
            if (!have.contains(name))
                missing << name;
        }
        // Every missing column is reported in one message instead of stopping at the first one.
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing columns: ") + missing.join(QStringLiteral(", "))));

        // Both ways for tables: nothing documented is missing and the template makes no stray table.
        QStringList expected(documentedTables.begin(), documentedTables.end());
        // Sorting matches the "order by 1" of tablesOf, because all documented names are
        // lower-case ASCII.
        expected.sort();
        // An extra table in the template, or a documented table that is missing, makes the lists
        // differ.
        QCOMPARE(tablesOf(c, db.name()), expected);
    }

    void startsWithOneSettingsRowAndTheAdminLogin()
    {
        TestDb db(QStringLiteral("tpl"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // Exactly one row in each table, so the settings screen and the login each find their
        // single row.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from ayarlar")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from kullanicilar")).toInt(), 1);

        QSqlQuery q(db.connect(db.name()));
        QVERIFY(q.exec(QStringLiteral("select kulad, sifre, aktif, paragorme, yetki, adsoyad from kullanicilar")));
        // Fails if the users table is empty, before any value is read from an invalid row.
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("admin"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("admin"));
        QCOMPARE(q.value(2).toInt(), 1);
        // The admin row sets paragorme to 1 itself, while a new user row defaults to 0, as
        // defaultsOfANewRow expects.
        QCOMPARE(q.value(3).toInt(), 1);
        QCOMPARE(q.value(4).toInt(), 0);   // 1 would open the quick sale at every login
        QCOMPARE(q.value(5).toString(), QStringLiteral("Yönetici"));   // the script's own text is not double-encoded
    }

    // The program has no editor for the withholding codes, so the template brings them.
    void withholdingCodesComeWithTheTemplate()
    {
        TestDb db(QStringLiteral("tpl"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QSqlQuery q(db.connect(db.name()));
        // Ordering by id makes a failure message name the first bad code in insertion order.
        QVERIFY(q.exec(QStringLiteral("select kodu, oran, yuzde from tevkifat order by id")));
        QSet<QString> codes;
        while (q.next()) {
            const QString kodu = q.value(0).toString();
            const QString oran = q.value(1).toString();
            QVERIFY2(!kodu.isEmpty() && !kodu.contains(QLatin1Char('-')), qPrintable(kodu));   // the list splits at "-"
            // Together with the insert below, this rejects a code that appears twice.
            QVERIFY2(!codes.contains(kodu), qPrintable(kodu));
            codes.insert(kodu);
            // oran is the text "a/b". Anything other than exactly two parts fails the comparison
            // that follows.
            const QStringList ratio = oran.split(QLatin1Char('/'));
            QCOMPARE(ratio.size(), 2);
            // yuzde must equal a×100/b. For example, "9/10" requires 90. QCOMPARE compares doubles
            // with fuzzy equality, so a stored value rounded in its last bit still passes.
            QCOMPARE(q.value(2).toDouble(), ratio[0].toDouble() * 100.0 / ratio[1].toDouble());
        }
        // A lower bound of twenty codes also keeps an empty table from passing, since the loop
        // would check nothing.
        QVERIFY(codes.size() >= 20);
    }

    void defaultsOfANewRow_data()
    {
        // Each row names one table and column and gives the exact text its default must read back
        // as.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fatura.kapat") << "fatura" << "kapat" << "1";   // a new header is the open draft
        QTest::newRow("fatura.silindi") << "fatura" << "silindi" << "0";
        // The scale shows in the text: "0.00" for the numeric(10,2) that the upgrade's
        // modification sets on this column, so a different scale in the template would fail here
        // as well as in upgradeModificationsChangeNothing.
        QTest::newRow("fatura.aratoplam") << "fatura" << "aratoplam" << "0.00";
        // numeric(10,3) with default 1 reads back as "1.000", matching the upgrade's modification
        // of this column.
        QTest::newRow("faturadetay.miktar") << "faturadetay" << "miktar" << "1.000";
        QTest::newRow("faturadetay.temelmiktar") << "faturadetay" << "temelmiktar" << "1.000";
        QTest::newRow("faturadetay.sadet") << "faturadetay" << "sadet" << "1.000";
        QTest::newRow("faturadetay.fiyat") << "faturadetay" << "fiyat" << "0.0000";
        // kdv is a varchar whose default is 18, so it reads back as "18" and not as a decimal.
        QTest::newRow("faturadetay.kdv") << "faturadetay" << "kdv" << "18";
        QTest::newRow("faturadetay.kdvtutari") << "faturadetay" << "kdvtutari" << "0.0000";
        QTest::newRow("faturadetay.aratoplam") << "faturadetay" << "aratoplam" << "0.0000";
        QTest::newRow("faturadetay.iskonto") << "faturadetay" << "iskonto" << "0.0000";
        QTest::newRow("faturadetay.iskontotutari") << "faturadetay" << "iskontotutari" << "0.0000";
        QTest::newRow("stokhareketleri.miktar") << "stokhareketleri" << "miktar" << "1.000";
        QTest::newRow("stokhareketleri.temelmiktar") << "stokhareketleri" << "temelmiktar" << "1.000";
        QTest::newRow("stokhareketleri.stokadet") << "stokhareketleri" << "stokadet" << "1.000";
        QTest::newRow("stokhareketleri.urunfiyati") << "stokhareketleri" << "urunfiyati" << "0.000";
        QTest::newRow("cari.silindi") << "cari" << "silindi" << "0";
        QTest::newRow("cari.hcari") << "cari" << "hcari" << "0";
        QTest::newRow("cari.smsbilgi") << "cari" << "smsbilgi" << "0";
        QTest::newRow("stokkartlar.silindi") << "stokkartlar" << "silindi" << "0";
        QTest::newRow("stokkartlar.adet") << "stokkartlar" << "adet" << "0.000";
        QTest::newRow("stokkartlar.anabirim") << "stokkartlar" << "anabirim" << "0";
        QTest::newRow("urunhizmettakip.silindi") << "urunhizmettakip" << "silindi" << "0";
        QTest::newRow("urunhizmettakip.ogiptal") << "urunhizmettakip" << "ogiptal" << "0";
        QTest::newRow("taksithareketler.odendi") << "taksithareketler" << "odendi" << "0";
        QTest::newRow("bankahareketleri.silindi") << "bankahareketleri" << "silindi" << "0";
        QTest::newRow("kullanicilar.paragorme") << "kullanicilar" << "paragorme" << "0";
        QTest::newRow("ayarlar.optik") << "ayarlar" << "optik" << "0";
    }
    // All rows of this case share one database, so the inserted rows accumulate. Each row reads
    // back only the row it inserted.
    void defaultsOfANewRow()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        TestDb& db = *rowsDb_;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // No column named: every value comes from the column defaults, as with the program's inserts.
        db.exec(QStringLiteral("insert into %1 () values ()").arg(table));
        // last_insert_id is kept per connection, so this finds the new row only when exec and
        // scalar use the same session.
        const QVariant v = db.scalar(QStringLiteral("select %1 from %2 where id=last_insert_id()").arg(column, table));
        // A null value here means the column has no default at all. It is checked apart from a
        // wrong default so the two failures are told apart.
        QVERIFY(!v.isNull());
        QCOMPARE(v.toString(), expected);
    }

    // Both tables and text columns must use utf8mb4_turkish_ci.
    void everyTableIsTurkish()
    {
        TestDb db(QStringLiteral("tpl"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QSqlDatabase c = db.connect(db.name());
        // Ensures the two empty results below come from a database that has tables, not from an
        // empty one.
        QVERIFY(!tablesOf(c, db.name()).isEmpty());
        QCOMPARE(rows(c,
                      QStringLiteral("select table_name, table_collation from information_schema.tables "
                                     "where table_schema=:db and table_collation<>'utf8mb4_turkish_ci'"),
                      db.name()),
                 QStringList());
        // Columns that are not text have a null collation_name. Comparing null with <> gives null,
        // so the filter leaves those columns out.
        QCOMPARE(rows(c,
                      QStringLiteral("select table_name, column_name, collation_name from information_schema.columns "
                                     "where table_schema=:db and collation_name<>'utf8mb4_turkish_ci'"),
                      db.name()),
                 QStringList());
    }

    void turkishTextRoundTrip()
    {
        TestDb db(QStringLiteral("tpl"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // Both cases of the six letters that are special in Turkish.
        const QString text = QStringLiteral("ŞİĞÜÖÇ ışğüöç");
        db.exec(QStringLiteral("insert into cari (cari_adi) values (:t)"), {{QStringLiteral("t"), text}});
        // The exact round trip shows the four-byte character set and the connection together keep
        // every letter unchanged.
        QCOMPARE(db.scalar(QStringLiteral("select cari_adi from cari where id=last_insert_id()")).toString(), text);
        // Turkish case folding: i/İ and ı/I pair up, so the other case matches and a swapped dot does not.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from cari where cari_adi=:t"),
                           {{QStringLiteral("t"), QStringLiteral("şiğüöç IŞĞÜÖÇ")}})
                     .toInt(),
                 1);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from cari where cari_adi=:t"),
                           {{QStringLiteral("t"), QStringLiteral("ŞIĞÜÖÇ işğüöç")}})
                     .toInt(),
                 0);
    }

    void storesValuesExactly_data()
    {
        // Each value must come back as exactly the same text, so both precision and scale are
        // checked.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        // Four decimals: a column with scale 2 would round this, and one with scale 5 would read
        // it back as "1234.56780".
        QTest::newRow("carihareketler.borc") << "carihareketler" << "borc" << "1234.5678";
        // Eleven integer digits plus four decimals makes fifteen digits, so this passes only with
        // precision of at least 15 and scale 4.
        QTest::newRow("carihareketler.alacak") << "carihareketler" << "alacak" << "99999999999.9999";
        QTest::newRow("carihareketler.toplam") << "carihareketler" << "toplam" << "-12345678901.2345";
        // The smallest negative step at scale 4, which checks that the column keeps the sign and
        // does not round a tiny value to zero.
        QTest::newRow("carihareketler.bakiye") << "carihareketler" << "bakiye" << "-0.0001";
        QTest::newRow("cari.iskonto") << "cari" << "iskonto" << "12.5000";
        QTest::newRow("kasa.tutar") << "kasa" << "tutar" << "12345678901.2345";
        QTest::newRow("bankahareketleri.borc") << "bankahareketleri" << "borc" << "1234.5678";
        QTest::newRow("bankahareketleri.toplam") << "bankahareketleri" << "toplam" << "-12345678901.2345";
        QTest::newRow("fatura.geneltoplam") << "fatura" << "geneltoplam" << "12345678901.2345";
        QTest::newRow("faturadetay.iskontotutari") << "faturadetay" << "iskontotutari" << "1234.5678";
        QTest::newRow("stokfiyatlar.fiyat") << "stokfiyatlar" << "fiyat" << "128.5714";
        QTest::newRow("stokhareketleri.islemtutari") << "stokhareketleri" << "islemtutari" << "12345678901.2345";
        QTest::newRow("taksitler.taksittutari") << "taksitler" << "taksittutari" << "128.5714";
        QTest::newRow("taksithareketler.tutar") << "taksithareketler" << "tutar" << "128.5714";
        QTest::newRow("ceksenetler.tutar") << "ceksenetler" << "tutar" << "12345678901.2345";
        QTest::newRow("cihazislemler.tutar") << "cihazislemler" << "tutar" << "1234.5678";
        // Stock on hand keeps the three decimals of the movements it sums.
        QTest::newRow("stokkartlar.adet") << "stokkartlar" << "adet" << "97.500";
        // Links to cash and bank rows go past 32767.
        QTest::newRow("carihareketler.kasaid") << "carihareketler" << "kasaid" << "40000";
        QTest::newRow("carihareketler.bankaid") << "carihareketler" << "bankaid" << "40000";
        QTest::newRow("kasa.kasa") << "kasa" << "kasa" << "40000";
        QTest::newRow("bankahareketleri.bankaid") << "bankahareketleri" << "bankaid" << "40000";
    }
    // Uses the shared database, like defaultsOfANewRow, and reads back only the row just inserted.
    void storesValuesExactly()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, value);
        TestDb& db = *rowsDb_;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // The value is bound as text, so the server converts it to the column type and no double
        // rounding happens on the client side.
        db.exec(QStringLiteral("insert into %1 (%2) values (:v)").arg(table, column), {{QStringLiteral("v"), value}});
        // Comparing the text catches both truncation and a scale other than the one written.
        QCOMPARE(db.scalar(QStringLiteral("select %1 from %2 where id=last_insert_id()").arg(column, table)).toString(),
                 value);
    }

    void upgradeModificationsChangeNothing()
    {
        TestDb db(QStringLiteral("tpl"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QSqlDatabase c = db.connect(db.name());
        // This snapshot holds type, nullability and default for every column, so any change a
        // modification makes shows up as a differing line.
        const QStringList before = columnDefinitions(c, db.name());
        // Guards against an empty snapshot, which would make the final comparison pass without
        // checking anything.
        QVERIFY(!before.isEmpty());
        for (const char* statement : upgradeModifications) {
            QSqlQuery q(c);
            // Each statement starts with a space, so the message reads "… in ALTER TABLE …" and
            // names the statement that failed.
            QVERIFY2(q.exec(QString::fromLatin1(statement)), qPrintable(q.lastError().text() + " in" + statement));
        }
        // Each modification must restate the template's definition exactly.
        QCOMPARE(columnDefinitions(c, db.name()), before);
    }

    // The template brings the hot paths' indexes; the start's check makes them on a database that
    // lacks them and leaves a database that has them as it is.
    void hotPathIndexesInTemplateAndUpgrade()
    {
        TestDb db(QStringLiteral("tpl"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QSqlDatabase c = db.connect(db.name());
        // made lists what one run of the check did. Judging by the later expectations, it holds
        // one entry per object created and a "-" prefix for each object dropped.
        const auto upgrade = [&] { return OwnSchema::ensure(c).made; };
        QStringList wanted;
        for (const char* entry : hotPathIndexes)
            wanted << QString::fromLatin1(entry);
        // Snapshot of every non-primary index, used to show that the check leaves the template
        // unchanged and later rebuilds exactly what was dropped.
        const QStringList all = indexesOf(c, db.name());
        // The whole string must match, so the columns must be present in the documented order, not
        // just the index name.
        for (const QString& index : wanted)
            QVERIFY2(all.contains(index), qPrintable(index));

        // On the untouched template the check makes nothing.
        QCOMPARE(upgrade(), QStringList());
        QCOMPARE(indexesOf(c, db.name()), all);

        for (const QString& index : wanted) {
            QSqlQuery q(c);
            // The second section of each entry is the index name and the first is the table. For
            // example, "fatura|idx_fatura_cari_tur_kapat|…" becomes "drop index
            // idx_fatura_cari_tur_kapat on fatura".
            QVERIFY(q.exec(QStringLiteral("drop index %1 on %2").arg(index.section(QLatin1Char('|'), 1, 1),
                                                                     index.section(QLatin1Char('|'), 0, 0))));
        }
        // Confirms the drop took effect, so the count below comes from real re-creations.
        QVERIFY(!indexesOf(c, db.name()).contains(wanted.first()));
        // One made entry per dropped index: five here.
        QCOMPARE(upgrade().size(), wanted.size());
        // The rebuilt indexes match the template's names and column order.
        QCOMPARE(indexesOf(c, db.name()), all);
    }

    // Stock on hand keeps its decimals on a database made when it was a whole number: the start's check
    // widens the column whatever the workstation's version, keeping the quantities, and leaves the
    // template's as it is.
    void stockQuantityDecimalsInTemplateAndStartCheck()
    {
        TestDb db(QStringLiteral("tpl"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QSqlDatabase c = db.connect(db.name());
        // Reads the column type as the server reports it, so the check sees a narrowing even when
        // nothing else changes.
        const auto type = [&] {
            return db.scalar(QStringLiteral("select column_type from information_schema.columns where table_schema=database()"
                                            " and table_name='stokkartlar' and column_name='adet'"))
                .toString();
        };
        // The template's type is the same definition as the upgrade's modification of
        // stokkartlar.adet.
        QCOMPARE(type(), QStringLiteral("decimal(15,3)"));
        // Narrows the column to a whole-number type, as on a database made before the column held
        // decimals.
        db.exec(QStringLiteral("alter table stokkartlar modify adet int(11) default 0"));
        // A quantity written while the column is narrow, which the widening must keep.
        db.exec(QStringLiteral("insert into stokkartlar (stok_kodu, adet) values ('S1', 100)"));
        // The check reports the widened column as "stokkartlar.adet".
        QVERIFY(OwnSchema::ensure(c).made.contains(QStringLiteral("stokkartlar.adet")));
        QCOMPARE(type(), QStringLiteral("decimal(15,3)"));
        // 100 − 2.5 = 97.5 reads back as "97.500" only if the quantity 100 survived the widening
        // and the column now keeps three decimals.
        db.exec(QStringLiteral("update stokkartlar set adet=adet-2.5"));
        QCOMPARE(db.scalar(QStringLiteral("select adet from stokkartlar")).toString(), QStringLiteral("97.500"));
    }

    // The till's workstation column: in the template, and added by the start's check to a database of the
    // previous release, whose documents keep no till (Null).
    void tillColumnInTemplateAndStartCheck()
    {
        TestDb db(QStringLiteral("tpl"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QSqlDatabase c = db.connect(db.name());
        const auto definition = [&] {
            // One row of type, nullability and default for the till column, read through rows() so
            // the three fields come back pipe-joined.
            return rows(c, QStringLiteral("select column_type, is_nullable, column_default from information_schema.columns"
                                          " where table_schema=:db and table_name='fatura' and column_name='istasyon'"),
                        db.name());
        };
        const QStringList inTemplate = definition();
        // The default reads as the text NULL rather than the "<null>" marker, so the server
        // reports it as text. The expected string is written to match that.
        QCOMPARE(inTemplate, QStringList{QStringLiteral("varchar(64)|YES|NULL")});
        // With the column present, the check must not report it.
        QVERIFY(!OwnSchema::ensure(c).made.contains(QStringLiteral("fatura.istasyon")));
        // Rebuilds the state of an older database: the column is gone and a document already
        // exists.
        db.exec(QStringLiteral("alter table fatura drop column istasyon"));
        db.exec(QStringLiteral("insert into fatura (cari_id, fatura_turu) values (1, 'Hızlı Satış')"));
        // The check adds the column back and reports it as "fatura.istasyon".
        QVERIFY(OwnSchema::ensure(c).made.contains(QStringLiteral("fatura.istasyon")));
        // The added column must have the template's exact definition, not just its name.
        QCOMPARE(definition(), inTemplate);
        QVERIFY(db.scalar(QStringLiteral("select istasyon from fatura")).isNull());
    }

    // The commits' marks: in the template as the start's check makes them on an older database, and a mark
    // not written for a week (a program run long ended) removed by the check, a recent one kept.
    void commitMarksInTemplateAndStartCheck()
    {
        TestDb db(QStringLiteral("tpl"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QSqlDatabase c = db.connect(db.name());
        const auto definition = [&] {
            // ifnull turns a null default into "-" and a missing key or collation into an empty
            // field. That is why the expected texts below end in spaces.
            return rows(c, QStringLiteral("select concat(column_name, ' ', column_type, ' ', is_nullable, ' ', ifnull(column_default, '-'), "
                                          "' ', ifnull(column_key, ''), ' ', ifnull(collation_name, '')) from information_schema.columns "
                                          "where table_schema=:db and table_name='islemisaret' order by ordinal_position"),
                        db.name());
        };
        const QStringList inTemplate = definition();
        // In this expected list, oturum is the primary key, sira is a non-null bigint with default
        // 0, and zaman is a nullable datetime.
        QCOMPARE(inTemplate, (QStringList{"oturum varchar(36) NO - PRI utf8mb4_turkish_ci", "sira bigint(20) NO 0  ",
                                          "zaman datetime YES NULL  "}));
        // The check leaves the template's table as it is.
        QVERIFY(!OwnSchema::ensure(c).made.contains(QStringLiteral("islemisaret")));
        db.exec(QStringLiteral("drop table islemisaret"));
        // After the drop, the check creates the table and reports "islemisaret".
        QVERIFY(OwnSchema::ensure(c).made.contains(QStringLiteral("islemisaret")));
        QCOMPARE(definition(), inTemplate);

        // Three marks: 'eski' written eight days ago, 'yeni' six days ago and 'simdi' just now.
        // Only the first is older than a week.
        db.exec(QStringLiteral("insert into islemisaret (oturum, sira, zaman) values ('eski', 3, now() - interval 8 day), "
                               "('yeni', 5, now() - interval 6 day), ('simdi', 1, now())"));
        // Removing stale marks does not appear in made, which lists only what the check created or
        // dropped in the schema.
        QCOMPARE(OwnSchema::ensure(c).made, QStringList());
        // Ordered by sira, the survivors are simdi (1) and then yeni (5). eski (3) was removed
        // because its mark is more than a week old.
        QCOMPARE(rows(c, QStringLiteral("select oturum from islemisaret where :db<>'' order by sira"), db.name()),
                 (QStringList{"simdi", "yeni"}));
    }

    // When a document's header and its lines were last written: in the template, added by the start's
    // check to an older database, where the rows already there get no stamp (they were written before,
    // not at the upgrade) while every row written after it does, and moved by the server on every write,
    // also by a statement that names no column of ours, as the previous release writes. A column of the
    // earlier definition, or one whose upgrade stopped after adding it, takes the template's.
    void writeStampsInTemplateAndStartCheck_data()
    {
        QTest::addColumn<QString>("table");
        // Statements separated by "; " that put the column into one of the three starting states.
        QTest::addColumn<QString>("before");      // how the column stands before the start's check
        QTest::addColumn<bool>("oldRowStamped");  // whether the row written before the check has a stamp after it
        QTest::addColumn<QString>("write");       // a write of the previous release
        // The column is absent, as on a database older than the stamps.
        const QString older = QStringLiteral("alter table %1 drop column sonyazma");
        // The column was added with a null default, so rows inserted afterwards get no stamp on
        // insert.
        const QString stopped = QStringLiteral("alter table %1 drop column sonyazma; alter table %1 add column sonyazma datetime null "
                                               "default null on update current_timestamp");
        // NOT NULL with a current-timestamp default stamps every row at insert, so a row written
        // before the check already has a stamp.
        const QString earlier = QStringLiteral("alter table %1 modify sonyazma datetime not null default current_timestamp "
                                               "on update current_timestamp");
        // Each write changes a value in every row. On-update stamping needs that, because the
        // server moves the stamp only when a column value actually changes.
        for (const auto& [table, write] : {std::pair{"fatura", "update fatura set aciklama='Hızlı'"},
                                           std::pair{"faturadetay", "update faturadetay set miktar=miktar+1"}}) {
            QTest::addRow("%s, no column", table) << table << older.arg(table) << false << write;
            QTest::addRow("%s, added without its default", table) << table << stopped.arg(table) << false << write;
            // Only the earlier definition stamps the row inserted before the check, hence the
            // single true.
            QTest::addRow("%s, the earlier definition", table) << table << earlier.arg(table) << true << write;
        }
    }
    void writeStampsInTemplateAndStartCheck()
    {
        QFETCH(QString, table);
        QFETCH(QString, before);
        QFETCH(bool, oldRowStamped);
        QFETCH(QString, write);
        TestDb db(QStringLiteral("tpl"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QSqlDatabase c = db.connect(db.name());
        // The check reports the column as "table.sonyazma", for example "fatura.sonyazma".
        const QString column = table + QStringLiteral(".sonyazma");
        const auto definition = [&] {
            return rows(c, QStringLiteral("select column_type, is_nullable, column_default, extra from information_schema.columns"
                                          " where table_schema=:db and table_name='%1' and column_name='sonyazma'").arg(table),
                        db.name());
        };
        const QStringList inTemplate = definition();
        // The template's column is nullable and stamped both by default and on update.
        QCOMPARE(inTemplate, QStringList{QStringLiteral("datetime|YES|current_timestamp()|on update current_timestamp()")});
        // On the template, the check does not touch the column.
        QVERIFY(!OwnSchema::ensure(c).made.contains(column));
        // The "stopped" state needs two statements: drop the column, then add it back without a
        // default.
        for (const QString& statement : before.split(QStringLiteral("; ")))
            db.exec(statement);
        // A row written before the check. Whether it has a stamp depends only on the starting
        // state.
        db.exec(QStringLiteral("insert into %1 (id) values (1)").arg(table));
        // The check must rebuild the column in every starting state.
        QVERIFY(OwnSchema::ensure(c).made.contains(column));
        QCOMPARE(definition(), inTemplate);
        // A second run leaves the rebuilt column alone.
        QVERIFY(!OwnSchema::ensure(c).made.contains(column));
        // The rebuilt column keeps the state the row had before the check instead of stamping old
        // rows now.
        QCOMPARE(!db.scalar(QStringLiteral("select sonyazma from %1 where id=1").arg(table)).isNull(), oldRowStamped);
        // Written after the check, by a statement naming none of our columns: stamped, now.
        db.exec(QStringLiteral("insert into %1 (id) values (2)").arg(table));
        // Counts rows stamped within the last minute, which is always after this case started.
        const QString recent = QStringLiteral("select count(*) from %1 where sonyazma > now() - interval 1 minute").arg(table);
        // Row 2 is always stamped by the default; row 1 counts only when the earlier definition
        // stamped it at insert.
        QCOMPARE(db.scalar(recent).toInt(), oldRowStamped ? 2 : 1);
        // Assigning the column explicitly overrides the on-update stamp, so both rows are
        // back-dated two hours and the count drops to 0.
        db.exec(QStringLiteral("update %1 set sonyazma=now() - interval 2 hour").arg(table));
        QCOMPARE(db.scalar(recent).toInt(), 0);
        // The write names no stamp column, so both rows being counted again shows the server
        // stamped them on update.
        db.exec(write);
        QCOMPARE(db.scalar(recent).toInt(), 2);
    }

    // The customers' totals and their triggers: the start's check leaves the template's as they are,
    // makes the same ones on a database without them or with the earlier update triggers, fills the
    // totals of the movements already there, and its triggers keep them after that.
    void balanceTotalsInTemplateAndUpgrade()
    {
        TestDb db(QStringLiteral("tpl"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QSqlDatabase c = db.connect(db.name());
        // made lists the check's actions in order, with "-" marking a dropped object.
        const auto upgrade = [&] { return OwnSchema::ensure(c).made; };
        const auto triggers = [&] {
            // The trigger bodies are lower-cased and stripped of all whitespace, so the comparison
            // ignores layout. The C++ escape yields the SQL literal '\\s+', which reaches the
            // regex as \s+.
            return rows(c, QStringLiteral("select concat(trigger_name, ' ', event_manipulation, ' ', action_timing, ' ', "
                                          "lower(regexp_replace(action_statement, '\\\\s+', ''))) "
                                          "from information_schema.triggers where trigger_schema=:db order by 1"),
                        db.name());
        };
        // Returns an empty string on success and the driver's error text on failure, so a QCOMPARE
        // against QString() prints the error.
        const auto exec = [&](const QString& sql) {
            QSqlQuery q(c);
            return q.exec(sql) ? QString() : q.lastError().text();
        };
        // Only customers with at least one movement. Rows whose counts have fallen to zero do not
        // count.
        const auto totals = [&] {
            return rows(c, QStringLiteral("select concat_ws('|', cari, hareketsayisi, borctoplami, borcsayisi, alacaktoplami, "
                                          "alacaksayisi, farktoplami, farksayisi) from caribakiye where hareketsayisi>0 "
                                          "and :db<>'' order by cari"),
                        db.name());
        };
        // Recomputes the totals from the movements. count(borc) skips null amounts, and borc −
        // alacak is null when either amount is null, so farksayisi counts only movements with both
        // amounts.
        const auto expected = [&] {
            return rows(c, QStringLiteral("select concat_ws('|', cari, count(*), ifnull(sum(borc), 0), count(borc), "
                                          "ifnull(sum(alacak), 0), count(alacak), ifnull(sum(borc - alacak), 0), "
                                          "count(borc - alacak)) from carihareketler where cari is not null and :db<>'' "
                                          "group by cari order by cari"),
                        db.name());
        };

        const QStringList made = triggers();
        // Five trigger texts are expected, and made keeps them for the comparisons below.
        QCOMPARE(made.size(), 5);   // three on the movements, two holding the previous version's names
        // The check changes nothing on the template's totals and triggers.
        QCOMPARE(upgrade(), QStringList());
        QCOMPARE(triggers(), made);

        // Traced through the expected query: customer 1 gets 2 movements, borc 10 in 1, alacak 5
        // in 2, and difference 8 in 1. Customer 2 gets 1 movement with borc 5. The row without a
        // customer is left out.
        QCOMPARE(exec(QStringLiteral("insert into carihareketler (cari, borc, alacak) values (1, 10, 2), (1, null, 3), "
                                     "(2, 5, null), (null, 1, 1)")),
                 QString());
        // The triggers filled the totals as the movements were inserted.
        QCOMPARE(totals(), expected());
        for (const char* name : {"caribakiye_ekle", "caribakiye_sil", "caribakiye_degistir"})
            QCOMPARE(exec(QStringLiteral("drop trigger ") + QString::fromLatin1(name)), QString());
        // The triggers go first because they reference the totals table.
        QCOMPARE(exec(QStringLiteral("drop table caribakiye")), QString());

        // The table is reported first, then all five triggers, including the two held names.
        QCOMPARE(upgrade(), (QStringList{"caribakiye", "caribakiye_ekle", "caribakiye_sil", "caribakiye_degistir",
                                         "caribakiye_degistir_eski", "caribakiye_degistir_yeni"}));
        // The rebuilt triggers must match the template's texts.
        QCOMPARE(triggers(), made);
        // The rebuild filled the totals from the movements already present.
        QCOMPARE(totals(), expected());
        // Guards against both sides being empty, which would make the comparisons pass without
        // checking anything.
        QVERIFY(!totals().isEmpty());
        QCOMPARE(upgrade(), QStringList());   // a later start changes nothing
        QCOMPARE(totals(), expected());
        // Moves a movement to another customer and nulls an amount. The update trigger must take
        // it off customer 1 and add it to customer 2.
        QCOMPARE(exec(QStringLiteral("update carihareketler set cari=2, alacak=null where cari=1 and borc=10")), QString());
        QCOMPARE(exec(QStringLiteral("delete from carihareketler where cari=1")), QString());
        // Customer 3 has no totals row yet, so the insert trigger must create one.
        QCOMPARE(exec(QStringLiteral("insert into carihareketler (cari, borc, alacak) values (3, 4, 1)")), QString());
        // After an update, a delete and an insert, the totals still equal the recomputation.
        QCOMPARE(totals(), expected());

        // Every other trigger of the movements goes, whatever its name's case: the earlier pair of update
        // triggers under the names held since, and one typed in the SQL editor that counts a movement
        // again. The names are held again, the totals they kept made again, and each text is logged.
        QCOMPARE(exec(QStringLiteral("drop trigger caribakiye_degistir")), QString());
        for (const char* name : {"caribakiye_degistir_eski", "caribakiye_degistir_yeni"}) {
            QCOMPARE(exec(QStringLiteral("drop trigger ") + QLatin1String(name)), QString());
            QCOMPARE(exec(QStringLiteral("create trigger %1 after update on carihareketler for each row "
                                         "update caribakiye set hareketsayisi=hareketsayisi where cari=OLD.cari")
                              .arg(QLatin1String(name))),
                     QString());
        }
        // Adds NEW.borc a second time on each insert, so a movement is counted twice.
        QCOMPARE(exec(QStringLiteral("create trigger Kendi_Tetik after insert on carihareketler for each row "
                                     "update caribakiye set borctoplami=borctoplami+NEW.borc where cari=NEW.cari")),
                 QString());
        // Borc 6 for customer 3 now lands twice in borctoplami, so the totals and the
        // recomputation differ.
        QCOMPARE(exec(QStringLiteral("insert into carihareketler (cari, borc) values (3, 6)")), QString());
        QVERIFY(totals() != expected());
        // The three foreign triggers are dropped first, the mixed-case name included, and then the
        // three held names are created.
        QCOMPARE(upgrade(), (QStringList{"-Kendi_Tetik", "-caribakiye_degistir_eski", "-caribakiye_degistir_yeni",
                                         "caribakiye_degistir", "caribakiye_degistir_eski", "caribakiye_degistir_yeni"}));
        QCOMPARE(triggers(), made);
        // The totals are rebuilt from the movements, which also removes the double count.
        QCOMPARE(totals(), expected());
        // The log is read from the temporary program folder set in initTestCase.
        QFile log(SchemaUpgrade::logPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        // The dropped trigger's text is logged so its definition can still be recovered.
        QVERIFY2(logged.contains(QStringLiteral("trigger Kendi_Tetik after insert on carihareketler")), qPrintable(logged));
        QVERIFY(logged.contains(QStringLiteral("trigger caribakiye_degistir_yeni after update on carihareketler")));
        // After the rebuild, a further start finds nothing to do.
        QCOMPARE(upgrade(), QStringList());

        // The version before the mark of balances known right: its triggers of the earlier texts, the
        // totals without the mark, and the running balance's index that held the balance too. All of it
        // is replaced, and no balance is taken as known right.
        for (const char* name : {"caribakiye_ekle", "caribakiye_sil", "caribakiye_degistir"})
            QCOMPARE(exec(QStringLiteral("drop trigger ") + QString::fromLatin1(name)), QString());
        // Removing the mark column of balances known right rebuilds the totals table without it.
        QCOMPARE(exec(QStringLiteral("alter table caribakiye drop column dogrubakiyeid")), QString());
        // Swaps the running-balance index for the wider one that also held bakiye and ba.
        QCOMPARE(exec(QStringLiteral("alter table carihareketler drop index idx_carihareketler_yuruyen, "
                                     "add index idx_carihareketler_bakiye (cari, id, borc, alacak, bakiye, ba)")),
                 QString());
        // Recreates the three triggers under their own names, but with bodies that do nothing to
        // the totals, so only the text tells them apart.
        for (const auto& [name, event, row] : {std::tuple{"caribakiye_ekle", "insert", "NEW"}, std::tuple{"caribakiye_sil", "delete", "OLD"},
                                               std::tuple{"caribakiye_degistir", "update", "OLD"}})
            QCOMPARE(exec(QStringLiteral("create trigger %1 after %2 on carihareketler for each row "
                                         "update caribakiye set hareketsayisi=hareketsayisi where cari=%3.cari")
                              .arg(QLatin1String(name), QLatin1String(event), QLatin1String(row))),
                     QString());
        // In order: the index is made and the old one dropped, the mark column is added, and then
        // each trigger is dropped and remade under the same name.
        QCOMPARE(upgrade(), (QStringList{"idx_carihareketler_yuruyen", "-idx_carihareketler_bakiye", "caribakiye.dogrubakiyeid",
                                         "-caribakiye_ekle", "caribakiye_ekle", "-caribakiye_sil", "caribakiye_sil",
                                         "-caribakiye_degistir", "caribakiye_degistir"}));
        // The remade triggers match the template's texts.
        QCOMPARE(triggers(), made);
        // The totals are recomputed to match the movements.
        QCOMPARE(totals(), expected());
        // concat turns the maximum into text, so it reads as "0". The maximum of 0 shows the
        // rebuild marked no balance as known right.
        QCOMPARE(rows(c, QStringLiteral("select concat(max(dogrubakiyeid)) from caribakiye where :db<>''"), db.name()), QStringList{"0"});
        // After the rebuild, a later start changes nothing.
        QCOMPARE(upgrade(), QStringList());
    }

    // An update of other columns leaves the totals alone: a customer whose row is missing gets none
    // from a running-balance write, and one from a change of an amount or of the customer.
    void onlyMoneyColumnsMoveTheTotals()
    {
        TestDb db(QStringLiteral("tpl"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QSqlDatabase c = db.connect(db.name());
        const auto exec = [&](const QString& sql) {
            QSqlQuery q(c);
            return q.exec(sql) ? QString() : q.lastError().text();
        };
        // Reads one customer's movement count and debit total as "count|total", or an empty list
        // when the customer has no totals row.
        const auto rowsOf = [&](int customer) {
            return rows(c, QStringLiteral("select concat_ws('|', hareketsayisi, borctoplami) from caribakiye where cari=%1 "
                                          "and :db<>''").arg(customer),
                        db.name());
        };
        // Customers 1 and 2 each get one movement with a debit.
        QCOMPARE(exec(QStringLiteral("insert into carihareketler (cari, borc, alacak) values (1, 10, null), (2, 4, null)")), QString());
        // Deleting the totals leaves both customers without a row, the case the triggers must
        // handle.
        QCOMPARE(exec(QStringLiteral("delete from caribakiye")), QString());

        // borc=borc+0 assigns the column without changing its value, so only the non-money columns
        // really change.
        QCOMPARE(exec(QStringLiteral("update carihareketler set bakiye=borc, ba='Borçlu', aciklama='x', borc=borc+0")), QString());
        // No totals row appears for customer 1.
        QCOMPARE(rowsOf(1), QStringList());
        // A change of the amount from 10 to 12 adds the new movement, although no old row existed
        // to subtract from.
        QCOMPARE(exec(QStringLiteral("update carihareketler set borc=12 where cari=1")), QString());
        QCOMPARE(rowsOf(1), QStringList{"1|12.0000"});   // nothing taken from the missing row, the new amount added
        // A change of customer from 2 to 3 creates customer 3's row from the movement's amount of
        // 4.
        QCOMPARE(exec(QStringLiteral("update carihareketler set cari=3 where cari=2")), QString());
        QCOMPARE(rowsOf(3), QStringList{"1|4.0000"});
    }
};

// Generates the main function that runs the TemplateTest slots. The moc include after it is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TemplateTest)
#include "tst_template.moc"
