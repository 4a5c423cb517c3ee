/*
 * Opens the benchmark shop database, generating it first when it is missing, carries another scale
 * or seed, or --fresh is given. open connects without a database, checks the bench_shop marker,
 * and if needed drops and recreates the database, replays the company template into it and runs
 * Generator. Generator fills customers, movements with running balances, stock cards and invoices
 * with INSERT ... SELECT over MariaDB's seq tables, drawing every value from crc32 of the seed, so
 * one scale and seed always give the same rows. On every open the shop is then brought up to the
 * current balance mark column, totals triggers and balance index. Sizes derives every row count
 * from the scale, both for generating and for the Facts returned.
 */
#include "bench/shop.h"

#include "platform/dberror.h"
#include "platform/dump.h"
#include "platform/mysqlconnection.h"
#include "postings/customertotals.h"
#include "postings/recordroutines.h"
#include "postings/statements.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <numeric>

namespace {
// Statements the server does not take as prepared ones (a trigger with a compound body).
void execDirect(const Statements& st, const QString& sql)
{
    // Run with a plain exec; the statement text is appended to the error so a failing trigger text
    // can be found.
    QSqlQuery q(st.database());
    if (!q.exec(sql))
        throw DbError(q.lastError().text() + QStringLiteral(" in ") + sql);
}

// Every connection logs in with this user and an empty password (see login).
const QString Root = QStringLiteral("root");

// Rounds full × scale and never goes below least. For example, scale 0.1 gives 200,000 movements,
// and scale 0.0001 gives 200 movements but max(3, 2) = 3 customers.
qint64 scaled(double scale, qint64 full, qint64 least)
{
    return std::max(least, qint64(std::llround(double(full) * scale)));
}

struct Sizes {
    // Row counts for each table, all derived from the scale in the constructor.
    qint64 customers, movements, stocks, lines, invoices;
    // Customer 1 takes movement n when n % strideA == restA, customer 2 when n % strideB == restB
    // (customer 1 first); the rests differ modulo the strides' common divisor, so at scale 1 no movement
    // is claimed twice and customer 2 gets exactly every 200th.
    qint64 strideA, restA, strideB, restB;

    // At scale 1 there are 2,000,000 movements: strideA = 2000000 / 10800 = 185, strideB = 200,
    // restA = 7, restB = 8. The strides share the divisor 5 and 7 and 8 differ modulo 5, so
    // customer 1 gets about 10,811 movements and customer 2 exactly 10,000.
    explicit Sizes(double scale)
    {
        customers = scaled(scale, 20000, 3);
        movements = scaled(scale, 2000000, 100);
        stocks = scaled(scale, 100000, 10);
        lines = scaled(scale, 500000, 10);
        // Five lines per invoice, at least one invoice.
        invoices = std::max<qint64>(1, lines / 5);
        // Never more than a quarter of the movements each, so small scales keep other customers.
        strideA = std::max<qint64>(4, movements / 10800);
        strideB = std::max<qint64>(4, movements / 10000);
        restA = 7 % strideA;
        restB = (restA + 1) % strideB;
    }
};

QString seqTable(qint64 n)
{
    // A MariaDB sequence table: seqTable(100) is seq_1_to_100, yielding seq 1 through 100.
    return QStringLiteral("seq_1_to_%1").arg(n);
}

// Every customer's movements as the generator wrote them, balances included, marked right: what the
// postings' running balance leaves behind in a shop that has been working a while.
void markGeneratedBalancesRight(const Statements& st)
{
    // Points each customer's dogrubakiyeid at the id of its newest movement, leaving out movements
    // with a null cari. It only updates caribakiye rows that already exist, so it must follow the
    // totals insert.
    st.exec({QStringLiteral("update caribakiye b join (select cari, max(id) as son from carihareketler where cari is not null group by cari) m"),
             QStringLiteral(" on m.cari=b.cari set b.dogrubakiyeid=m.son")});
}

// Fills a freshly loaded template over one connection in fixed steps. The session variables set in
// the first step are read by every later statement, so run's order matters and all statements must
// go through st_. o_ is a reference, so the options must outlive the Generator; open builds one
// and runs it at once.
class Generator {
public:
    Generator(const QSqlDatabase& db, const BenchShop::Options& o, const std::function<void(const QString&)>& progress)
        : st_(db), o_(o), n_(o.scale), progress_(progress)
    {
    }

    void run()
    {
        step(QStringLiteral("session"), [&] {
            // The sort behind the running balances stays in memory; nothing here has keys to check.
            st_.exec({QStringLiteral("set session foreign_key_checks=0, unique_checks=0,"
                                     " tmp_table_size=268435456, max_heap_table_size=268435456")});
            // Sizes, strides and seed become user variables, which the generating statements read;
            // they exist only in this session.
            st_.exec({QStringLiteral("set @seed=:seed, @c=:c, @m=:m, @s=:s, @l=:l, @f=:f,"
                                     " @ka=:ka, @ra=:ra, @kb=:kb, @rb=:rb")},
                     {{QStringLiteral("seed"), o_.seed}, {QStringLiteral("c"), n_.customers},
                      {QStringLiteral("m"), n_.movements}, {QStringLiteral("s"), n_.stocks},
                      {QStringLiteral("l"), n_.lines}, {QStringLiteral("f"), n_.invoices},
                      {QStringLiteral("ka"), n_.strideA}, {QStringLiteral("ra"), n_.restA},
                      {QStringLiteral("kb"), n_.strideB}, {QStringLiteral("rb"), n_.restB}});
        });
        step(QStringLiteral("cash box and bank"), [&] {
            // One cash box and one bank, each with the fixed id 1.
            st_.exec({QStringLiteral("insert into kasalar (id, kasaadi, yetkili, durum, tarih)"
                                     " values (1, 'MERKEZ KASA', 'Yönetici', 'AKTİF', '2016-01-01')")});
            st_.exec({QStringLiteral("insert into bankalar (id, bankaadi, subesi, iban)"
                                     " values (1, 'ANA BANKA', 'MERKEZ', 'TR000000000000000000000001')")});
        });
        step(QStringLiteral("%L1 customers").arg(n_.customers), [&] { customers(); });
        step(QStringLiteral("%L1 movements with their running balances").arg(n_.movements), [&] { movements(); });
        step(QStringLiteral("last movement dates"), [&] {
            // A customer's last movement date is the date of its highest-id movement; customers
            // without movements keep theirs.
            st_.exec({QStringLiteral("update cari c"),
                      QStringLiteral(" join (select cari, max(id) as son from carihareketler group by cari) m on m.cari=c.id"),
                      QStringLiteral(" join carihareketler h on h.id=m.son"),
                      QStringLiteral(" set c.sonislemtarihi=h.tarih")});
        });
        step(QStringLiteral("%L1 stock cards and their prices").arg(n_.stocks), [&] { stocks(); });
        step(QStringLiteral("%L1 invoices with %L2 lines").arg(n_.invoices).arg(n_.lines), [&] { invoices(); });
        step(QStringLiteral("statistics"), [&] {
            // Run through select, as analyze table returns a result set.
            st_.select({QStringLiteral("analyze table cari, carihareketler, stokkartlar, stokfiyatlar, fatura, faturadetay")});
        });
        // Written last, so a shop cut short is made again next time.
        st_.exec({QStringLiteral("create table bench_shop (scale varchar(20), seed int unsigned)")});
        // The scale is stored as QString::number's text, the same form holdsShop compares with, so
        // 0.1 matches exactly.
        st_.exec({QStringLiteral("insert into bench_shop values (:scale, :seed)")},
                 {{QStringLiteral("scale"), QString::number(o_.scale)}, {QStringLiteral("seed"), o_.seed}});
    }

private:
    void step(const QString& what, const std::function<void()>& body)
    {
        // Times the body and reports its seconds with one decimal; an exception from body passes
        // on with no progress line.
        QElapsedTimer t;
        t.start();
        body();
        progress_(QStringLiteral("  %1: %2 s").arg(what).arg(double(t.elapsed()) / 1000.0, 0, 'f', 1));
    }

    void customers()
    {
        // Ids and codes follow seq, so id 42 gets the code C000042. Each column draws crc32 of the
        // seed, its own letter and the id, so columns vary independently but repeat for the same
        // seed; elt counts from 1, hence 1 + ... % n.
        st_.exec({QStringLiteral("insert into cari (id, cari_kodu, grup, root, cari_adi, cari_soyadi, firma_adi, telefon, gsm, il, ilce,"),
                  QStringLiteral("  durum, iskonto, hcari, silindi, kayittarihi, kaydeden)"),
                  QStringLiteral("select seq, concat('C', lpad(seq, 6, '0')),"),
                  QStringLiteral("  elt(1 + crc32(concat(@seed, 'g', seq)) % 4, 'PERAKENDE', 'TOPTAN', 'KURUMSAL', 'PERSONEL'),"),
                  QStringLiteral("  elt(1 + crc32(concat(@seed, 'r', seq)) % 8, 'MERKEZ', 'KUZEY', 'GÜNEY', 'DOĞU', 'BATI',"),
                  QStringLiteral("      'ANADOLU', 'TRAKYA', 'EGE'),"),
                  QStringLiteral("  elt(1 + crc32(concat(@seed, 'n', seq)) % 10, 'Ayşe', 'Mehmet', 'Fatma', 'Mustafa', 'Emine',"),
                  QStringLiteral("      'Ahmet', 'Hatice', 'Ali', 'Zeynep', 'Hüseyin'),"),
                  QStringLiteral("  elt(1 + crc32(concat(@seed, 's', seq)) % 10, 'Yılmaz', 'Kaya', 'Demir', 'Şahin', 'Çelik',"),
                  QStringLiteral("      'Yıldız', 'Yıldırım', 'Öztürk', 'Aydın', 'Özdemir'),"),
                  QStringLiteral("  case when crc32(concat(@seed, 'f', seq)) % 5 = 0 then concat('Firma ', seq, ' Ltd. Şti.') end,"),
                  QStringLiteral("  concat('0212', lpad(crc32(concat(@seed, 't', seq)) % 10000000, 7, '0')),"),
                  QStringLiteral("  concat('05', lpad(crc32(concat(@seed, 'm', seq)) % 1000000000, 9, '0')),"),
                  QStringLiteral("  'İSTANBUL', elt(1 + crc32(concat(@seed, 'i', seq)) % 4, 'KADIKÖY', 'ÜSKÜDAR', 'BEŞİKTAŞ', 'FATİH'),"),
                  QStringLiteral("  1, 0, 0, 0, '01.01.2016 09:00:00', 1"),
                  QStringLiteral("from ") + seqTable(n_.customers)});
    }

    // Customers 1 and 2 take movements by the strides; the rest are spread over 3..@c by crc32 %
    // (@c - 2). Amounts range from 1.00 to 2000.99. A sale leaves alacak 0, and a collection
    // leaves borc 0, unless z is 0, which makes that side null. Dates step through 3650 days from
    // 2016-01-01 as seq × 3650 div @m. yb is each customer's running sum of borc minus alacak in
    // id order, the balance after that movement.
    void movements()
    {
        // Secondary keys are built once after the rows, which halves the time; the table must come
        // out exactly as the template made it.
        const QString before = createTable(QStringLiteral("carihareketler"));
        st_.exec({QStringLiteral("alter table carihareketler drop key idx_carihareketler_cari,"
                                 " drop key idx_carihareketler_tarih, drop key idx_carihareketler_vadetarihi, drop key ")
                  + QLatin1String(RecordRoutines::BalanceIndexName)});
        // The customers' totals are filled once after the rows rather than by the triggers row by row:
        // the triggers are set aside and made again from the template's own text.
        QStringList triggers;
        // Read in action_order and recreated in that order, so their firing order stays.
        for (const Record& r : st_.select({QStringLiteral("select trigger_name, action_timing, event_manipulation, action_statement"
                                                          " from information_schema.triggers where trigger_schema=database()"
                                                          " and event_object_table='carihareketler' order by action_order")})) {
            triggers << QStringLiteral("create trigger %1 %2 %3 on carihareketler for each row %4")
                            .arg(r.text(QStringLiteral("trigger_name")), r.text(QStringLiteral("action_timing")),
                                 r.text(QStringLiteral("event_manipulation")), r.text(QStringLiteral("action_statement")));
            // Dropped only after its text was taken.
            st_.exec({QStringLiteral("drop trigger ") + r.text(QStringLiteral("trigger_name"))});
        }
        // Kinds k: 0-4 a sale on account, 5-8 a collection, 9 an installment sale with a quarter paid;
        // one movement in fifty leaves its other side Null. Only small numbers pass the window's sort.
        st_.exec({QStringLiteral("insert into carihareketler (id, cari, islem, aciklama, tarih, vadetarihi, sonislemtarihi, odemesekli,"),
                  QStringLiteral("  evrakno, borc, alacak, toplam, bakiye, ba, parabirimi, kaydeden, kayittarihi)"),
                  QStringLiteral("select n, cari,"),
                  QStringLiteral("  case when k = 9 then 'TAKSİT' else 'CARİ İSLEM' end,"),
                  QStringLiteral("  case when k < 5 then 'Stoksuz Satış İşlemi' when k < 9 then 'Cariden Tahsilat' else 'Cariye Taksitli Satış' end,"),
                  QStringLiteral("  tarih, tarih + interval 30 day, tarih + interval 10 hour,"),
                  QStringLiteral("  elt(1 + o, 'Nakit', 'Havale', 'Kredi Kartı', 'Açık Hesap'), '-',"),
                  QStringLiteral("  borc, alacak, coalesce(borc,0) - coalesce(alacak,0), yb,"),
                  QStringLiteral("  case when yb < 0 then 'Alacaklı' when yb = 0 then 'Sıfır' else 'Borçlu' end,"),
                  QStringLiteral("  'TL', 1, date_format(tarih + interval 10 hour, '%d.%m.%Y %H:%i:%s')"),
                  QStringLiteral("from (select m.*,"),
                  QStringLiteral("    sum(coalesce(borc,0) - coalesce(alacak,0)) over (partition by cari order by n"),
                  QStringLiteral("      rows between unbounded preceding and current row) as yb"),
                  QStringLiteral("  from (select n, cari, k, o, tarih,"),
                  QStringLiteral("      case when k < 5 or k = 9 then tutar when k < 9 and z <> 0 then 0 end as borc,"),
                  QStringLiteral("      case when k between 5 and 8 then tutar when k = 9 then tutar / 4 when z <> 0 then 0 end as alacak"),
                  QStringLiteral("    from (select seq as n,"),
                  QStringLiteral("        case when seq % @ka = @ra then 1 when seq % @kb = @rb then 2"),
                  QStringLiteral("          else 3 + crc32(concat(@seed, 'c', seq)) % (@c - 2) end as cari,"),
                  QStringLiteral("        crc32(concat(@seed, 'k', seq)) % 10 as k,"),
                  QStringLiteral("        crc32(concat(@seed, 'z', seq)) % 50 as z,"),
                  QStringLiteral("        crc32(concat(@seed, 'o', seq)) % 4 as o,"),
                  QStringLiteral("        (crc32(concat(@seed, 'a', seq)) % 200000 + 100) / 100 as tutar,"),
                  QStringLiteral("        date '2016-01-01' + interval (seq * 3650 div @m) day as tarih"),
                  QStringLiteral("      from ") + seqTable(n_.movements) + QStringLiteral(") g) m) w"),
                  QStringLiteral("order by n")});
        // The keys come back under the same names, the balance index from RecordRoutines'
        // constants.
        st_.exec({QStringLiteral("alter table carihareketler add key idx_carihareketler_cari (cari),"
                                 " add key idx_carihareketler_tarih (tarih), add key idx_carihareketler_vadetarihi (vadetarihi),"
                                 " add key %1 (%2)")
                      .arg(QLatin1String(RecordRoutines::BalanceIndexName), QLatin1String(RecordRoutines::BalanceIndexColumns))});
        // Compares SHOW CREATE TABLE texts without AUTO_INCREMENT, so any difference in keys or
        // their definitions stops generation.
        if (createTable(QStringLiteral("carihareketler")) != before)
            throw DbError(QStringLiteral("carihareketler does not come out as the template made it"));
        // count(borc) skips nulls, so a collection with a null borc is not counted among debits.
        // borc - alacak is null when either side is null, so farksayisi counts only movements with
        // both sides set.
        st_.exec({QStringLiteral("insert into caribakiye (cari, hareketsayisi, borctoplami, borcsayisi, alacaktoplami, alacaksayisi,"),
                  QStringLiteral("  farktoplami, farksayisi)"),
                  QStringLiteral("select cari, count(*), ifnull(sum(borc), 0), count(borc), ifnull(sum(alacak), 0), count(alacak),"),
                  QStringLiteral("  ifnull(sum(borc - alacak), 0), count(borc - alacak) from carihareketler where cari is not null group by cari")});
        markGeneratedBalancesRight(st_);
        // Recreated last, so none of them fired on the generated rows; execDirect, as their bodies
        // are compound.
        for (const QString& trigger : triggers)
            execDirect(st_, trigger);
    }

    // h is crc32 of the seed, "st" and the id. Columns read different parts of it: h % 8 for the
    // name and group, h div 8 % 4 for the pack size, and successive bits from h div 32 for the
    // extra barcodes. The sale price ranges from 1.00 to 1000.99, with the average purchase price
    // at 0.7 of it.
    void stocks()
    {
        // Every card has a barcode; half a second one, a quarter a third, and so on.
        st_.exec({QStringLiteral("insert into stokkartlar (id, stok_kodu, stok_adi, barkodno, barkodno2, barkodno3, barkodno4, barkodno5,"),
                  QStringLiteral("  grubu, aragrubu, marka, birim, kdvorani, kdvdurum, raf, goz, minseviye, stokuyari, stokdurumu, hizliurun,"),
                  QStringLiteral("  webgorunum, kayittarih, adet, anabirim, silindi, satisfiyati, ortalamaalis)"),
                  QStringLiteral("select seq, concat('STK', lpad(seq, 6, '0')),"),
                  QStringLiteral("  concat(elt(1 + h % 8, 'Çay', 'Kahve', 'Şeker', 'Un', 'Pirinç', 'Makarna', 'Deterjan', 'Sabun'), ' ',"),
                  QStringLiteral("         elt(1 + h div 8 % 4, '250 G', '500 G', '1 KG', '5 KG'), ' ', seq),"),
                  QStringLiteral("  concat('869', lpad(seq, 9, '0'), '0'),"),
                  QStringLiteral("  case when h div 32 % 2 = 0 then concat('2', lpad(seq, 11, '0'), '1') end,"),
                  QStringLiteral("  case when h div 32 % 4 = 0 then concat('3', lpad(seq, 11, '0'), '2') end,"),
                  QStringLiteral("  case when h div 32 % 8 = 0 then concat('4', lpad(seq, 11, '0'), '3') end,"),
                  QStringLiteral("  case when h div 32 % 16 = 0 then concat('5', lpad(seq, 11, '0'), '4') end,"),
                  QStringLiteral("  elt(1 + h % 8, 'İÇECEK', 'İÇECEK', 'GIDA', 'GIDA', 'GIDA', 'GIDA', 'TEMİZLİK', 'TEMİZLİK'), 'GENEL',"),
                  QStringLiteral("  elt(1 + h div 512 % 5, 'MARKA A', 'MARKA B', 'MARKA C', 'MARKA D', 'MARKA E'), 'ADET',"),
                  QStringLiteral("  elt(1 + h div 4096 % 3, '1', '10', '20'), 'Dahil', concat('R', h % 40), concat('G', h % 12), '5',"),
                  QStringLiteral("  0, 1, h % 50 = 0, 0, date '2016-01-01' + interval (seq * 3650 div @s) day, h % 500, 0,"),
                  QStringLiteral("  h % 100 = 0, (h % 100000 + 100) / 100, (h % 100000 + 100) / 100 * 0.7"),
                  QStringLiteral("from (select seq, crc32(concat(@seed, 'st', seq)) as h from ") + seqTable(n_.stocks) + QStringLiteral(") g")});
        // Two price rows per card: purchase price 1 at 0.7 of the sale price (tur 1), and sale
        // price 1 at the sale price (tur 2), in card and kind order.
        st_.exec({QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, fiyat, birim, tur)"),
                  QStringLiteral("select id, t.baslik, round(satisfiyati * t.oran, 4), 'ADET', t.tur from stokkartlar"),
                  QStringLiteral(" join (select 'ALIŞ FİYATI 1' as baslik, 1 as tur, 0.7 as oran"),
                  QStringLiteral("       union all select 'SATIŞ FİYATI 1', 2, 1) t"),
                  QStringLiteral(" order by id, t.tur")});
    }

    // Invoice ids follow seq, customers are 1 + crc32 % @c, and dates step over 3650 days as seq ×
    // 3650 div @f, written as d.m.Y text.
    void invoices()
    {
        // Nine in ten are sales; five lines each, in id order over the ten years.
        st_.exec({QStringLiteral("insert into fatura (id, cari_id, fatura_turu, faturano, faturatarihi, sevktarihi, aciklama, parabirimi,"),
                  QStringLiteral("  odemesekli, kapat, silindi)"),
                  QStringLiteral("select seq, 1 + crc32(concat(@seed, 'fc', seq)) % @c,"),
                  QStringLiteral("  case when crc32(concat(@seed, 'ft', seq)) % 10 = 0 then 'Alış Faturası' else 'Satış Faturası' end,"),
                  QStringLiteral("  concat('PLM', lpad(seq, 9, '0')), date_format(t, '%d.%m.%Y'), date_format(t, '%d.%m.%Y'), '', 'TL',"),
                  QStringLiteral("  elt(1 + crc32(concat(@seed, 'fo', seq)) % 4, 'Nakit', 'Havale', 'Kredi Kartı', 'Açık Hesaptan'), 0, 0"),
                  QStringLiteral("from (select seq, date '2016-01-01' + interval (seq * 3650 div @f) day as t from ") + seqTable(n_.invoices)
                      + QStringLiteral(") g")});
        st_.exec({QStringLiteral("insert into faturadetay (id, fatura_id, stok_kodu, urun_kodu, urun_adi, fiyat, miktar, birim, temelmiktar,"),
                  QStringLiteral("  sadet, iskonto, iskontotutari, kdv, kdvdh, kdvtutari, aratoplam, uruntur, depo)"),
                  QStringLiteral("select g.seq, least(@f, 1 + (g.seq - 1) div 5), s.stok_kodu, s.barkodno, s.stok_adi, s.satisfiyati, g.q, 'ADET', 1,"),
                  QStringLiteral("  g.q, 0, 0, s.kdvorani, 'Dahil', round(s.satisfiyati * g.q * s.kdvorani / (100 + s.kdvorani), 4),"),
                  QStringLiteral("  s.satisfiyati * g.q, 'ÜRÜN', 'MERKEZ'"),
                  QStringLiteral("from (select seq, 1 + crc32(concat(@seed, 'ds', seq)) % @s as st, 1 + crc32(concat(@seed, 'dq', seq)) % 5 as q"),
                  QStringLiteral("      from ") + seqTable(n_.lines) + QStringLiteral(") g"),
                  QStringLiteral(" join stokkartlar s on s.id=g.st"),
                  QStringLiteral("order by g.seq")});
        // Since invoices = lines / 5, every invoice gets at least five lines, so every header is
        // set: geneltoplam is the VAT-inclusive sum and aratoplam that sum minus VAT.
        st_.exec({QStringLiteral("update fatura f join (select fatura_id, sum(aratoplam) as brut, sum(kdvtutari) as vergi"),
                  QStringLiteral("  from faturadetay group by fatura_id) d on d.fatura_id=f.id"),
                  QStringLiteral(" set f.aratoplam=d.brut - d.vergi, f.kdv=d.vergi, f.geneltoplam=d.brut, f.iskontotoplam=0")});
    }

    // The table's definition without its next id.
    QString createTable(const QString& table)
    {
        // Static, so it is compiled once; dropping the next id lets two definitions compare equal
        // whatever rows were inserted.
        static const QRegularExpression nextId(QStringLiteral(" AUTO_INCREMENT=\\d+"));
        // Column 1 of SHOW CREATE TABLE holds the statement text.
        return st_.first({QStringLiteral("show create table ") + table})->at(1).toString().remove(nextId);
    }

    Statements st_;
    const BenchShop::Options& o_;
    // Derived from o_.scale at construction; every size bound to a session variable comes from
    // here.
    Sizes n_;
    std::function<void(const QString&)> progress_;
};

// open passes QString() for the server-wide connection it uses to check, drop and create the
// database.
MysqlLogin login(const BenchShop::Options& o, const QString& database)
{
    return {o.server, database, Root, QString()};
}

// Generating a shop, or bringing an earlier one up to date, runs statements of minutes: the server runs
// them, so the connection waits for them past its bound as the program's would.
QSqlDatabase connect(const QString& name, const MysqlLogin& l)
{
    QString why;
    // Opens under the given name, then returns that connection without opening it again; a failure
    // throws DbError with the server and the reason.
    if (!MysqlConnection::open(name, l, &why))
        throw DbError(QStringLiteral("%1 sunucusuna bağlanılamadı: %2").arg(l.server, why));
    return QSqlDatabase::database(name, false);
}

// Whether the database holds a finished shop of this scale and seed.
// The totals' triggers as the program makes them, also on a shop generated before they changed.
void currentTriggers(const Statements& st)
{
    // Drops every held name, replaces each trigger with CustomerTotals' current text, then runs
    // each held name's statement again.
    for (const QString& held : CustomerTotals::heldNames())
        execDirect(st, QStringLiteral("drop trigger if exists ") + held);
    for (const CustomerTotals::Trigger& t : CustomerTotals::triggers()) {
        execDirect(st, QStringLiteral("drop trigger if exists ") + t.name);   // of an earlier text, maybe
        execDirect(st, t.statement);
    }
    for (const QString& held : CustomerTotals::heldNames())
        execDirect(st, CustomerTotals::heldNameStatement(held));
}

bool holdsShop(const Statements& st, const BenchShop::Options& o)
{
    // Checked in information_schema first, since selecting from a missing bench_shop would fail.
    const QVariant marker = st.scalar({QStringLiteral("select count(*) from information_schema.tables"
                                                      " where table_schema=:db and table_name='bench_shop'")},
                                      {{QStringLiteral("db"), o.database}});
    if (marker.toInt() == 0)
        return false;
    // An empty marker table gives no row, so false; the seed is compared as an unsigned 32-bit
    // value.
    const auto row = st.first({QStringLiteral("select scale, seed from `%1`.bench_shop").arg(o.database)});
    return row && row->text(QStringLiteral("scale")) == QString::number(o.scale)
        && quint32(row->integer(QStringLiteral("seed"))) == o.seed;
}
}

std::optional<BenchShop::Options> BenchShop::Options::parse(const QStringList& args, QStringList* rest, QString* error)
{
    Options o;
    const QString host = qEnvironmentVariable("PELMORA_TEST_DB_HOST", QStringLiteral("127.0.0.1"));
    const QString port = qEnvironmentVariable("PELMORA_TEST_DB_PORT");
    if (!port.isEmpty())
        o.server = host + QLatin1Char(':') + port;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Advances i past the value it takes, so the outer loop does not see it as an option.
        const auto value = [&](QString* out) {
            if (i + 1 >= args.size()) {
                *error = a + QStringLiteral(" needs a value");
                return false;
            }
            *out = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--server")) {
            if (!value(&o.server))
                return std::nullopt;
        } else if (a == QLatin1String("--database")) {
            if (!value(&o.database))
                return std::nullopt;
        } else if (a == QLatin1String("--scale")) {
            bool ok = false;
            // The comma expression assigns first, then fails if the text was no number; the
            // accepted range is above 0 and up to 10.
            if (!value(&v) || (o.scale = v.toDouble(&ok), !ok) || o.scale <= 0 || o.scale > 10) {
                *error = QStringLiteral("--scale wants a number above 0 and at most 10");
                return std::nullopt;
            }
        } else if (a == QLatin1String("--seed")) {
            bool ok = false;
            if (!value(&v) || (o.seed = v.toUInt(&ok), !ok)) {
                *error = QStringLiteral("--seed wants a whole number");
                return std::nullopt;
            }
        } else if (a == QLatin1String("--fresh")) {
            o.fresh = true;
        } else {
            *rest << a;
        }
    }
    // The dot becomes an underscore, so scale 0.1 with seed 1 gives pelmora_bench_0_1_1.
    if (o.database.isEmpty())
        o.database = QStringLiteral("pelmora_bench_%1_%2").arg(QString::number(o.scale).replace(QLatin1Char('.'), QLatin1Char('_'))).arg(o.seed);
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_]+$"));
    // The name is spliced between backquotes into statements in open and holdsShop, so only
    // letters, digits and _ pass.
    if (!identifier.match(o.database).hasMatch()) {
        *error = QStringLiteral("--database wants letters, digits and _ only");
        return std::nullopt;
    }
    if (o.server.isEmpty()) {
        *error = QStringLiteral("no server: give --server HOST:PORT or set PELMORA_TEST_DB_HOST and PELMORA_TEST_DB_PORT");
        return std::nullopt;
    }
    return o;
}

QString BenchShop::Options::usage()
{
    return QStringLiteral("  --server HOST:PORT  MariaDB server, as root without password (default: PELMORA_TEST_DB_HOST/PORT)\n"
                          "  --database NAME     the shop's database (default pelmora_bench_SCALE_SEED)\n"
                          "  --scale X           1 is the full shop; 0.1 a tenth of it for quick runs (default 1)\n"
                          "  --seed N            the rows follow from it (default 1)\n"
                          "  --fresh             generate the shop again even when it is there\n");
}

BenchShop::Facts BenchShop::open(const QString& connectionName, const Options& o,
                                 const std::function<void(const QString&)>& progress)
{
    // A separate connection without a database, kept in its own scope so its Statements is gone
    // before removeDatabase.
    const QString admin = connectionName + QStringLiteral("_admin");
    {
        const Statements server(connect(admin, login(o, QString())));
        if (o.fresh || !holdsShop(server, o)) {
            progress(QStringLiteral("Generating the shop in %1 on %2 (scale %3, seed %4):")
                         .arg(o.database, o.server, QString::number(o.scale))
                         .arg(o.seed));
            QElapsedTimer t;
            t.start();
            // Dropped first, so --fresh or a mismatched marker discards the whole earlier shop.
            server.exec({QStringLiteral("drop database if exists `%1`").arg(o.database)});
            server.exec({QStringLiteral("create database `%1` character set utf8mb4 collate utf8mb4_turkish_ci").arg(o.database)});
            QString why;
            // PELMORA_SOURCE_DIR is a compile-time macro giving the template's path; a failed
            // replay throws.
            if (!Dump::replay(login(o, o.database), QStringLiteral(PELMORA_SOURCE_DIR "/resources/yedekler/tervandelyazilimvt.sql"), &why))
                throw DbError(QStringLiteral("the company template did not load: ") + why);
            // The generator uses connectionName; it is closed afterwards, so the connect below
            // opens it again.
            Generator(connect(connectionName, login(o, o.database)), o, progress).run();
            progress(QStringLiteral("  together: %1 s").arg(double(t.elapsed()) / 1000.0, 0, 'f', 1));
            MysqlConnection::close(connectionName);
        }
    }
    // Removed only after the block, since Qt warns when a connection is removed while queries
    // still use it.
    QSqlDatabase::removeDatabase(admin);

    const Statements st(connect(connectionName, login(o, o.database)));
    // A shop generated by an earlier version is brought up to this one, as the program's start does: the
    // mark of balances known right (set where the generator left every balance right), the triggers
    // that keep it, the running balance's index in place of the one that held the balance.
    const bool markMissing = st.scalar({QStringLiteral("select count(*) from information_schema.columns where table_schema=database()"
                                                       " and table_name='caribakiye' and column_name='dogrubakiyeid'")})
                                 .toInt()
        == 0;
    if (markMissing) {
        execDirect(st, CustomerTotals::markColumnStatement());
        markGeneratedBalancesRight(st);
    }
    // Both index statements use if exists / if not exists, so every open can run them on a shop of
    // any age.
    execDirect(st, QStringLiteral("drop index if exists %1 on %2")
                       .arg(QLatin1String(RecordRoutines::StaleBalanceIndexName), QLatin1String(RecordRoutines::BalanceIndexTable)));
    currentTriggers(st);
    execDirect(st, QStringLiteral("create index if not exists %1 on %2 (%3)")
                       .arg(QLatin1String(RecordRoutines::BalanceIndexName), QLatin1String(RecordRoutines::BalanceIndexTable),
                            QLatin1String(RecordRoutines::BalanceIndexColumns)));
    const auto count = [&](const QString& sql) { return st.scalar({sql}).toLongLong(); };
    Facts f;
    // These counts describe what the generator makes at this scale; only the two large customers'
    // counts are queried.
    const Sizes n(o.scale);
    f.customers = n.customers;
    f.movements = n.movements;
    f.stocks = n.stocks;
    f.invoiceLines = n.lines;
    f.largeMovements = count(QStringLiteral("select count(*) from carihareketler where cari=1"));
    f.mediumMovements = count(QStringLiteral("select count(*) from carihareketler where cari=2"));
    return f;
}
