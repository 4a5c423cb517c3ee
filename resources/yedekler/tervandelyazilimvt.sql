-- Pelmora company database template.
-- Replayed into a new, empty company database with
--   mariadb --default-character-set=utf8mb4 <database> < tervandelyazilimvt.sql
-- Every table is utf8mb4 with the Turkish collation, so "ı/I" and "i/İ" compare as Turkish.
-- Columns that the start-up schema upgrade adds or modifies already have the type and default the
-- upgrade leaves, so its modifications change nothing here (the cash and bank links of
-- carihareketler are INT on purpose; the upgrade only tries to add them).
SET NAMES utf8mb4 COLLATE utf8mb4_turkish_ci;

-- ---------------------------------------------------------------------------------------------------
-- Application core
-- ---------------------------------------------------------------------------------------------------

-- Program users: login, permission string and the two flags of the main window.
CREATE TABLE kullanicilar (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  adsoyad VARCHAR(100) DEFAULT NULL,
  kulad VARCHAR(50) DEFAULT NULL,
  sifre VARCHAR(50) DEFAULT NULL,
  aktif INT(11) DEFAULT NULL,
  yetki INT(11) DEFAULT NULL,
  paragorme SMALLINT(1) DEFAULT 0,
  yetkiler TEXT DEFAULT NULL,
  songiris VARCHAR(50) DEFAULT NULL,
  online SMALLINT(1) DEFAULT NULL,
  KEY idx_kullanicilar_kulad (kulad)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Company settings: one row (identity and tax data, mail and SMS logins, payment page, module switches).
CREATE TABLE ayarlar (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  firmaismi VARCHAR(255) DEFAULT NULL,
  mailserver VARCHAR(100) DEFAULT NULL,
  mailadresi VARCHAR(100) DEFAULT NULL,
  sifre VARCHAR(100) DEFAULT NULL,
  smtpport VARCHAR(10) DEFAULT NULL,
  smsuser VARCHAR(100) DEFAULT NULL,
  smssifre VARCHAR(100) DEFAULT NULL,
  orginator VARCHAR(50) DEFAULT NULL,
  onlineodeme1 VARCHAR(255) DEFAULT NULL,
  optik SMALLINT(6) DEFAULT 0,
  saglikmodulu SMALLINT(6) DEFAULT 0,
  firmaunvani VARCHAR(200) DEFAULT NULL,
  vergidairesi VARCHAR(200) DEFAULT NULL,
  vergino VARCHAR(200) DEFAULT NULL,
  mersisno VARCHAR(200) DEFAULT NULL,
  ticsicil VARCHAR(200) DEFAULT NULL,
  adres VARCHAR(200) DEFAULT NULL,
  ilce VARCHAR(100) DEFAULT NULL,
  il VARCHAR(80) DEFAULT NULL,
  efaturafirma VARCHAR(100) DEFAULT NULL,
  ekulad VARCHAR(80) DEFAULT NULL,
  esifre VARCHAR(80) DEFAULT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Reminders of the agenda; hatirlatma 0 = still to show, 1 = done.
CREATE TABLE hatirlatmalar (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  baslik VARCHAR(255) DEFAULT NULL,
  aciklama TEXT DEFAULT NULL,
  baslangic DATETIME DEFAULT NULL,
  bitis DATETIME DEFAULT NULL,
  saat VARCHAR(20) DEFAULT NULL,
  hatirlatma INT(11) DEFAULT NULL,
  KEY idx_hatirlatmalar_baslangic (baslangic)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- The day's exchange rates as fetched (rate texts with a decimal point, short date, long time).
CREATE TABLE doviz (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  dolar_alis VARCHAR(20) DEFAULT NULL,
  dolar_satis VARCHAR(20) DEFAULT NULL,
  euro_alis VARCHAR(20) DEFAULT NULL,
  euro_satis VARCHAR(20) DEFAULT NULL,
  guncel VARCHAR(20) DEFAULT NULL,
  saat VARCHAR(20) DEFAULT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Statements saved by the SQL editor under a title.
CREATE TABLE sqller (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sqlbaslik VARCHAR(255) DEFAULT NULL,
  `sql` LONGTEXT DEFAULT NULL,
  KEY idx_sqller_sqlbaslik (sqlbaslik)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- ---------------------------------------------------------------------------------------------------
-- Customer accounts
-- ---------------------------------------------------------------------------------------------------

-- Customers, suppliers and staff. No column here may share a name with a column of carihareketler,
-- taksitler, teknikservis or urunhizmettakip that joins use unqualified (cari, borc, alacak, toplam,
-- tarih, tutar, kalan, bitistarih ...).
CREATE TABLE cari (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cari_kodu VARCHAR(50) DEFAULT NULL,
  grup VARCHAR(100) DEFAULT NULL,
  cari_adi VARCHAR(100) DEFAULT NULL,
  cari_soyadi VARCHAR(100) DEFAULT NULL,
  firma_adi VARCHAR(255) DEFAULT NULL,
  telefon VARCHAR(20) DEFAULT NULL,
  gsm VARCHAR(20) DEFAULT NULL,
  dogumtarihi DATE DEFAULT NULL,
  vergidairesi VARCHAR(100) DEFAULT NULL,
  verginumarasi VARCHAR(50) DEFAULT NULL,
  email VARCHAR(100) DEFAULT NULL,
  websitesi VARCHAR(100) DEFAULT NULL,
  adres1 VARCHAR(255) DEFAULT NULL,
  adres2 VARCHAR(255) DEFAULT NULL,
  adres3 VARCHAR(255) DEFAULT NULL,
  il VARCHAR(50) DEFAULT NULL,
  ilce VARCHAR(50) DEFAULT NULL,
  durum SMALLINT(6) DEFAULT NULL,
  cinsiyet VARCHAR(10) DEFAULT NULL,
  meslek VARCHAR(100) DEFAULT NULL,
  iskonto DECIMAL(15,4) DEFAULT NULL,
  smsbilgi SMALLINT(6) DEFAULT 0,
  emailbilgi SMALLINT(6) DEFAULT 0,
  telefonbilgi SMALLINT(6) DEFAULT 0,
  aciklama TEXT DEFAULT NULL,
  kartno VARCHAR(255) DEFAULT NULL,
  root VARCHAR(150) DEFAULT NULL,
  camrengi VARCHAR(150) DEFAULT NULL,
  cammodeli VARCHAR(150) DEFAULT NULL,
  esifre VARCHAR(50) DEFAULT NULL,
  sagdaimisph VARCHAR(10) DEFAULT NULL,
  sagdaimicyl VARCHAR(10) DEFAULT NULL,
  sagdaimiax VARCHAR(10) DEFAULT NULL,
  soldaimisph VARCHAR(10) DEFAULT NULL,
  soldaimicyl VARCHAR(10) DEFAULT NULL,
  soldaimiax VARCHAR(10) DEFAULT NULL,
  sagyaksph VARCHAR(10) DEFAULT NULL,
  sagyakcyl VARCHAR(10) DEFAULT NULL,
  sagyakax VARCHAR(10) DEFAULT NULL,
  solyaksph VARCHAR(10) DEFAULT NULL,
  solyakcyl VARCHAR(10) DEFAULT NULL,
  solyakax VARCHAR(10) DEFAULT NULL,
  hcari SMALLINT(6) DEFAULT 0,
  silindi SMALLINT(6) NOT NULL DEFAULT 0,
  sonislemtarihi DATETIME DEFAULT NULL,
  kayittarihi VARCHAR(50) DEFAULT NULL,
  kaydeden INT(11) DEFAULT NULL,
  degistiren INT(11) DEFAULT NULL,
  degistirmetarihi VARCHAR(50) DEFAULT NULL,
  -- The code of a live card, Null for a deleted one: two live customers never share a code.
  canli_cari_kodu VARCHAR(50) AS (IF(silindi = 0, NULLIF(cari_kodu, ''), NULL)) PERSISTENT,
  KEY idx_cari_cari_kodu (cari_kodu),
  UNIQUE KEY ux_cari_canli_cari_kodu (canli_cari_kodu),
  KEY idx_cari_kartno (kartno),
  KEY idx_cari_hcari (hcari)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Account movements: debit and credit of one customer, running balance, links to cash and bank rows.
-- Deliberately without silindi, cari_adi, cari_soyadi, firma_adi, grup or cari_kodu: the balance lists
-- join cari and name those columns unqualified.
CREATE TABLE carihareketler (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cari INT(11) DEFAULT NULL,
  islem VARCHAR(50) DEFAULT NULL,
  aciklama VARCHAR(255) DEFAULT NULL,
  tarih DATE DEFAULT NULL,
  vadetarihi DATE DEFAULT NULL,
  sonislemtarihi DATETIME DEFAULT NULL,
  odemesekli VARCHAR(50) DEFAULT NULL,
  evrakno VARCHAR(50) DEFAULT NULL,
  borc DECIMAL(15,4) DEFAULT NULL,
  alacak DECIMAL(15,4) DEFAULT NULL,
  toplam DECIMAL(15,4) DEFAULT NULL,
  bakiye DECIMAL(15,4) DEFAULT NULL,
  ba VARCHAR(20) DEFAULT NULL,
  -- INT, not the smallint the upgrade names: cash and bank ids pass 32767.
  kasaid INT(11) DEFAULT NULL,
  bankaid INT(11) DEFAULT NULL,
  parabirimi VARCHAR(10) DEFAULT NULL,
  kaydeden INT(11) DEFAULT NULL,
  kayittarihi VARCHAR(50) DEFAULT NULL,
  KEY idx_carihareketler_cari (cari),
  KEY idx_carihareketler_tarih (tarih),
  KEY idx_carihareketler_vadetarihi (vadetarihi),
  -- The running balance sums a customer's movements from this index alone (RecordRoutines).
  KEY idx_carihareketler_yuruyen (cari, id, borc, alacak)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Each customer's sums over carihareketler, kept by the triggers below in the same transaction as the
-- movement write, whoever writes it (postings, the SQL editor, imports): the balance lists read them
-- instead of summing every movement on each press. A sum over no non-Null value is Null in SQL, so each
-- sum has the count of the values it adds; farktoplami adds borc-alacak where both are given.
-- dogrubakiyeid: the customer's movements up to that id have their right running balance stored (0: none
-- known); the triggers lower it below any movement they see written, the running balance raises it.
CREATE TABLE caribakiye (
  cari INT(11) NOT NULL PRIMARY KEY,
  hareketsayisi INT(11) NOT NULL DEFAULT 0,
  borctoplami DECIMAL(30,4) NOT NULL DEFAULT 0,
  borcsayisi INT(11) NOT NULL DEFAULT 0,
  alacaktoplami DECIMAL(30,4) NOT NULL DEFAULT 0,
  alacaksayisi INT(11) NOT NULL DEFAULT 0,
  farktoplami DECIMAL(30,4) NOT NULL DEFAULT 0,
  farksayisi INT(11) NOT NULL DEFAULT 0,
  dogrubakiyeid INT(11) NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- One row per connection of a running program: the count of its last committed transaction, written
-- with the COMMIT itself, so a commit whose answer was lost is looked up here (CommitMark).
CREATE TABLE islemisaret (
  oturum VARCHAR(36) NOT NULL PRIMARY KEY,
  sira BIGINT NOT NULL DEFAULT 0,
  zaman DATETIME NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

CREATE TRIGGER caribakiye_ekle AFTER INSERT ON carihareketler FOR EACH ROW
  INSERT INTO caribakiye (cari, hareketsayisi, borctoplami, borcsayisi, alacaktoplami, alacaksayisi, farktoplami, farksayisi)
  SELECT NEW.cari, 1, IFNULL(NEW.borc, 0), NEW.borc IS NOT NULL, IFNULL(NEW.alacak, 0), NEW.alacak IS NOT NULL,
         IFNULL(NEW.borc - NEW.alacak, 0), NEW.borc - NEW.alacak IS NOT NULL FROM DUAL WHERE NEW.cari IS NOT NULL
  ON DUPLICATE KEY UPDATE hareketsayisi = hareketsayisi + 1, borctoplami = borctoplami + VALUES(borctoplami),
    borcsayisi = borcsayisi + VALUES(borcsayisi), alacaktoplami = alacaktoplami + VALUES(alacaktoplami),
    alacaksayisi = alacaksayisi + VALUES(alacaksayisi), farktoplami = farktoplami + VALUES(farktoplami),
    farksayisi = farksayisi + VALUES(farksayisi), dogrubakiyeid = LEAST(dogrubakiyeid, NEW.id - 1);

CREATE TRIGGER caribakiye_sil AFTER DELETE ON carihareketler FOR EACH ROW
  UPDATE caribakiye SET hareketsayisi = hareketsayisi - 1, borctoplami = borctoplami - IFNULL(OLD.borc, 0),
    borcsayisi = borcsayisi - (OLD.borc IS NOT NULL), alacaktoplami = alacaktoplami - IFNULL(OLD.alacak, 0),
    alacaksayisi = alacaksayisi - (OLD.alacak IS NOT NULL), farktoplami = farktoplami - IFNULL(OLD.borc - OLD.alacak, 0),
    farksayisi = farksayisi - (OLD.borc - OLD.alacak IS NOT NULL), dogrubakiyeid = LEAST(dogrubakiyeid, OLD.id - 1)
  WHERE cari = OLD.cari;

-- An update moves the totals (and the mark) only when cari, borc or alacak change: the running balance
-- writes bakiye and ba of many movements at once, and must not pay two totals writes per row for it.
DELIMITER ;;
CREATE TRIGGER caribakiye_degistir AFTER UPDATE ON carihareketler FOR EACH ROW
BEGIN
  IF NOT (NEW.cari <=> OLD.cari AND NEW.borc <=> OLD.borc AND NEW.alacak <=> OLD.alacak) THEN
    UPDATE caribakiye SET hareketsayisi = hareketsayisi - 1, borctoplami = borctoplami - IFNULL(OLD.borc, 0),
      borcsayisi = borcsayisi - (OLD.borc IS NOT NULL), alacaktoplami = alacaktoplami - IFNULL(OLD.alacak, 0),
      alacaksayisi = alacaksayisi - (OLD.alacak IS NOT NULL), farktoplami = farktoplami - IFNULL(OLD.borc - OLD.alacak, 0),
      farksayisi = farksayisi - (OLD.borc - OLD.alacak IS NOT NULL), dogrubakiyeid = LEAST(dogrubakiyeid, OLD.id - 1)
    WHERE cari = OLD.cari;
    INSERT INTO caribakiye (cari, hareketsayisi, borctoplami, borcsayisi, alacaktoplami, alacaksayisi, farktoplami, farksayisi)
    SELECT NEW.cari, 1, IFNULL(NEW.borc, 0), NEW.borc IS NOT NULL, IFNULL(NEW.alacak, 0), NEW.alacak IS NOT NULL,
           IFNULL(NEW.borc - NEW.alacak, 0), NEW.borc - NEW.alacak IS NOT NULL FROM DUAL WHERE NEW.cari IS NOT NULL
    ON DUPLICATE KEY UPDATE hareketsayisi = hareketsayisi + 1, borctoplami = borctoplami + VALUES(borctoplami),
      borcsayisi = borcsayisi + VALUES(borcsayisi), alacaktoplami = alacaktoplami + VALUES(alacaktoplami),
      alacaksayisi = alacaksayisi + VALUES(alacaksayisi), farktoplami = farktoplami + VALUES(farktoplami),
      farksayisi = farksayisi + VALUES(farksayisi), dogrubakiyeid = LEAST(dogrubakiyeid, NEW.id - 1);
  END IF;
END;;
DELIMITER ;

-- The previous version's upgrade makes its update trigger as two halves under these names, with CREATE
-- TRIGGER IF NOT EXISTS, beside the one above, so that each edit of an amount would count twice. Trigger
-- names are one per database: held here by triggers that do nothing, on rows only a rebuild deletes, the
-- names are taken and that upgrade makes nothing.
CREATE TRIGGER caribakiye_degistir_eski BEFORE DELETE ON caribakiye FOR EACH ROW BEGIN END;
CREATE TRIGGER caribakiye_degistir_yeni BEFORE DELETE ON caribakiye FOR EACH ROW BEGIN END;

-- Installment plans of installment sales.
CREATE TABLE taksitler (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cari INT(11) DEFAULT NULL,
  carihareketid INT(11) DEFAULT NULL,
  islemtarihi DATE DEFAULT NULL,
  toplamborc DECIMAL(15,4) DEFAULT NULL,
  taksittutari DECIMAL(15,4) DEFAULT NULL,
  pesinat DECIMAL(15,4) DEFAULT NULL,
  taksitsayisi INT(11) DEFAULT NULL,
  tahsilat DECIMAL(15,4) DEFAULT NULL,
  kalan DECIMAL(15,4) DEFAULT NULL,
  KEY idx_taksitler_cari (cari),
  KEY idx_taksitler_carihareketid (carihareketid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- The installments of a plan, each with its due date and paid flag.
CREATE TABLE taksithareketler (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  taksitid INT(11) DEFAULT NULL,
  tarih DATE DEFAULT NULL,
  aciklama VARCHAR(255) DEFAULT NULL,
  tutar DECIMAL(15,4) DEFAULT NULL,
  odendi SMALLINT(6) DEFAULT 0,
  KEY idx_taksithareketler_taksitid (taksitid, odendi)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Files kept for a customer (file name only; the files lie in the customer-files folder).
CREATE TABLE caridosyalar (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cari INT(11) DEFAULT NULL,
  aciklama VARCHAR(255) DEFAULT NULL,
  dosya VARCHAR(255) DEFAULT NULL,
  tarih DATE DEFAULT NULL,
  KEY idx_caridosyalar_cari (cari)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Health and beauty record of a customer.
CREATE TABLE hastaislemler (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cari INT(11) DEFAULT NULL,
  teshis VARCHAR(255) DEFAULT NULL,
  kilsekli VARCHAR(255) DEFAULT NULL,
  kilyapisi VARCHAR(255) DEFAULT NULL,
  bhastalik VARCHAR(255) DEFAULT NULL,
  alerjisi VARCHAR(255) DEFAULT NULL,
  hormontedavisi VARCHAR(255) DEFAULT NULL,
  ilacdurumu VARCHAR(255) DEFAULT NULL,
  hassasiyet VARCHAR(255) DEFAULT NULL,
  hastaligi VARCHAR(255) DEFAULT NULL,
  alerjibilgisi VARCHAR(255) DEFAULT NULL,
  kilac VARCHAR(255) DEFAULT NULL,
  tedavidensonrasi VARCHAR(255) DEFAULT NULL,
  tavsiyeler VARCHAR(255) DEFAULT NULL,
  yapilacaklar TEXT DEFAULT NULL,
  tutar DECIMAL(15,4) DEFAULT NULL,
  taksitsayisi INT(11) DEFAULT NULL,
  KEY idx_hastaislemler_cari (cari)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Application tracking of a customer (listed joined with cari, so no further names shared with it).
CREATE TABLE uygulamatakip (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cari INT(11) DEFAULT NULL,
  uygulamaadi VARCHAR(255) DEFAULT NULL,
  aciklama VARCHAR(255) DEFAULT NULL,
  jul VARCHAR(50) DEFAULT NULL,
  atis VARCHAR(50) DEFAULT NULL,
  tarih DATE DEFAULT NULL,
  KEY idx_uygulamatakip_cari (cari)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Customer groups offered on the customer card.
CREATE TABLE carigruplar (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  grupadi VARCHAR(100) DEFAULT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Root groups of customers; the edit stamp really is spelled degistirentarihi here.
CREATE TABLE rootgruplar (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  rootadi VARCHAR(250) DEFAULT NULL,
  onay SMALLINT(6) DEFAULT NULL,
  kaydeden SMALLINT(6) DEFAULT NULL,
  kayittarihi DATE DEFAULT NULL,
  degistiren SMALLINT(6) DEFAULT NULL,
  degistirentarihi DATE DEFAULT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Cheques and promissory notes; carikodu holds the customer's id, not the customer code.
CREATE TABLE ceksenetler (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  aciklama VARCHAR(255) DEFAULT NULL,
  islemtarihi DATE DEFAULT NULL,
  vadetarihi DATE DEFAULT NULL,
  tutar DECIMAL(15,4) DEFAULT NULL,
  ceksenetno VARCHAR(50) DEFAULT NULL,
  ceksenetturu VARCHAR(50) DEFAULT NULL,
  ceksenetdurumu VARCHAR(50) DEFAULT NULL,
  carikodu INT(11) DEFAULT NULL,
  bankaadi VARCHAR(100) DEFAULT NULL,
  bankakodu VARCHAR(50) DEFAULT NULL,
  bankahesapno VARCHAR(50) DEFAULT NULL,
  iban VARCHAR(50) DEFAULT NULL,
  kaydeden INT(11) DEFAULT NULL,
  kayittarihi VARCHAR(50) DEFAULT NULL,
  degistiren INT(11) DEFAULT NULL,
  degistirmetarihi VARCHAR(50) DEFAULT NULL,
  KEY idx_ceksenetler_carikodu (carikodu)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- ---------------------------------------------------------------------------------------------------
-- Stock
-- ---------------------------------------------------------------------------------------------------

-- Unit names.
CREATE TABLE birimler (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  birimadi VARCHAR(50) DEFAULT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Product and service categories.
CREATE TABLE kategoriler (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  kategoriadi VARCHAR(100) DEFAULT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Depots; durum "AKTİF" or "PASİF".
CREATE TABLE depolar (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  depoadi VARCHAR(100) DEFAULT NULL,
  durum VARCHAR(20) DEFAULT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Stock groups as a tree; ustgrup 0 is a main group, else the parent's id.
CREATE TABLE gruplar (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  grupadi VARCHAR(100) DEFAULT NULL,
  ustgrup INT(11) DEFAULT NULL,
  KEY idx_gruplar_ustgrup (ustgrup),
  KEY idx_gruplar_grupadi (grupadi)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Brands.
CREATE TABLE markalar (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  markaadi VARCHAR(100) DEFAULT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Price titles with their kind (tur 1 purchase, 2 sales).
CREATE TABLE stokfiyatturleri (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  fiyattanimi VARCHAR(100) DEFAULT NULL,
  tur INT(11) DEFAULT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Stock cards with the stored quantity adet, with the three decimals of the movements it sums (selling 2,5
-- of 100 leaves 97,5). minseviye stays text: an empty level must stay empty.
-- No stokadet, depo or fiyat here: the stock reports join stokhareketleri and stokfiyatlar unqualified.
CREATE TABLE stokkartlar (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  stok_kodu VARCHAR(50) DEFAULT NULL,
  stok_adi VARCHAR(255) DEFAULT NULL,
  barkodno VARCHAR(50) DEFAULT NULL,
  barkodno2 VARCHAR(50) DEFAULT NULL,
  barkodno3 VARCHAR(50) DEFAULT NULL,
  barkodno4 VARCHAR(50) DEFAULT NULL,
  barkodno5 VARCHAR(50) DEFAULT NULL,
  grubu VARCHAR(100) DEFAULT NULL,
  aragrubu VARCHAR(100) DEFAULT NULL,
  altgrubu VARCHAR(100) DEFAULT NULL,
  marka VARCHAR(100) DEFAULT NULL,
  birim VARCHAR(50) DEFAULT NULL,
  kdvorani VARCHAR(10) DEFAULT NULL,
  kdvdurum VARCHAR(20) DEFAULT NULL,
  raf VARCHAR(10) DEFAULT NULL,
  goz VARCHAR(10) DEFAULT NULL,
  minseviye VARCHAR(10) DEFAULT NULL,
  stokuyari SMALLINT(6) DEFAULT NULL,
  stokdurumu SMALLINT(6) DEFAULT NULL,
  hizliurun SMALLINT(6) DEFAULT NULL,
  webgorunum SMALLINT(6) DEFAULT NULL,
  grnt_bas DATE DEFAULT NULL,
  grnt_sur VARCHAR(10) DEFAULT NULL,
  ozelliktanimi TEXT DEFAULT NULL,
  kayittarih DATE DEFAULT NULL,
  adet DECIMAL(15,3) DEFAULT 0,
  anabirim SMALLINT(6) DEFAULT 0,
  silindi SMALLINT(6) NOT NULL DEFAULT 0,
  satisfiyati DECIMAL(15,4) DEFAULT NULL,
  stokresim VARCHAR(50) DEFAULT NULL,
  ortalamaalis DECIMAL(10,4) DEFAULT NULL,
  -- The code of a live card, Null for a deleted one, so two workstations cannot both save one code.
  canli_stok_kodu VARCHAR(50) AS (IF(silindi = 0, NULLIF(stok_kodu, ''), NULL)) PERSISTENT,
  KEY idx_stokkartlar_stok_kodu (stok_kodu),
  UNIQUE KEY ux_stokkartlar_canli_stok_kodu (canli_stok_kodu),
  KEY idx_stokkartlar_barkodno (barkodno),
  KEY idx_stokkartlar_barkodno2 (barkodno2),
  KEY idx_stokkartlar_barkodno3 (barkodno3),
  KEY idx_stokkartlar_barkodno4 (barkodno4),
  KEY idx_stokkartlar_barkodno5 (barkodno5),
  KEY idx_stokkartlar_grubu (grubu, hizliurun),
  KEY idx_stokkartlar_stokuyari (stokuyari)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Stock movements ("GİRİŞ"/"ÇIKIŞ"); the stock's quantity rule sums stokadet.
-- No silindi, adet or birim here: the stock reports join stokkartlar unqualified.
CREATE TABLE stokhareketleri (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  stok_id INT(11) DEFAULT NULL,
  aciklama VARCHAR(255) DEFAULT NULL,
  evrakno VARCHAR(15) DEFAULT NULL,
  islemturu VARCHAR(20) DEFAULT NULL,
  miktar DECIMAL(10,3) DEFAULT 1,
  miktarbirim VARCHAR(50) DEFAULT NULL,
  temelmiktar DECIMAL(10,3) DEFAULT 1,
  stokadet DECIMAL(10,3) DEFAULT 1,
  urunfiyati DECIMAL(10,3) DEFAULT 0,
  islemtutari DECIMAL(15,4) DEFAULT NULL,
  tarih DATE DEFAULT NULL,
  depo VARCHAR(100) DEFAULT NULL,
  islem VARCHAR(50) DEFAULT NULL,
  faturano VARCHAR(50) DEFAULT NULL,
  kaydeden INT(11) DEFAULT NULL,
  kayittarihi VARCHAR(50) DEFAULT NULL,
  KEY idx_stokhareketleri_stok_id (stok_id, islemturu),
  KEY idx_stokhareketleri_evrakno (evrakno, stok_id),
  KEY idx_stokhareketleri_tarih (tarih)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Units of a stock with their multiplier to the base unit.
CREATE TABLE stokbirimler (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  stokid INT(11) DEFAULT NULL,
  birimadi VARCHAR(50) DEFAULT NULL,
  carpan INT(11) DEFAULT NULL,
  varsayilan SMALLINT(6) DEFAULT NULL,
  KEY idx_stokbirimler_stokid (stokid, birimadi)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Price rows of a stock by title and kind (tur 1 purchase, 2 sales).
CREATE TABLE stokfiyatlar (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  stokid INT(11) DEFAULT NULL,
  fiyatbaslik VARCHAR(100) DEFAULT NULL,
  fiyat DECIMAL(15,4) DEFAULT NULL,
  birim VARCHAR(50) DEFAULT NULL,
  tur INT(11) DEFAULT NULL,
  kaydeden INT(11) DEFAULT NULL,
  kayittarihi VARCHAR(50) DEFAULT NULL,
  degistiren INT(11) DEFAULT NULL,
  degistirmetarihi VARCHAR(50) DEFAULT NULL,
  KEY idx_stokfiyatlar_stokid_tur (stokid, tur),
  KEY idx_stokfiyatlar_stokid_baslik (stokid, fiyatbaslik)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Labels queued for printing.
CREATE TABLE stoketiketler (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  stokkodu VARCHAR(50) DEFAULT NULL,
  barkod VARCHAR(50) DEFAULT NULL,
  stokadi VARCHAR(255) DEFAULT NULL,
  fiyat DECIMAL(10,4) DEFAULT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Scratch rows of the profit report's cost total, refilled at every run.
CREATE TABLE stokalislar (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  stok_id INT(11) DEFAULT NULL,
  alisfiyat DECIMAL(10,4) DEFAULT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Stock count in progress: one row per user and stock.
CREATE TABLE stoksayim (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  stokid INT(11) DEFAULT NULL,
  barkodno VARCHAR(74) DEFAULT NULL,
  stokadi VARCHAR(255) DEFAULT NULL,
  adet SMALLINT(6) DEFAULT NULL,
  kulid SMALLINT(6) DEFAULT NULL,
  KEY idx_stoksayim_kulid_stokid (kulid, stokid),
  KEY idx_stoksayim_stokid (stokid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- The profit report's columns; the report itself is computed from the movements.
CREATE TABLE stokkarzarar (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  stok_id INT(11) DEFAULT NULL,
  stok_kodu VARCHAR(50) DEFAULT NULL,
  stok_adi VARCHAR(255) DEFAULT NULL,
  giren DECIMAL(15,3) DEFAULT NULL,
  cikan DECIMAL(15,3) DEFAULT NULL,
  kalan DECIMAL(15,3) DEFAULT NULL,
  alistutar DECIMAL(15,4) DEFAULT NULL,
  satistutar DECIMAL(15,4) DEFAULT NULL,
  alistoplam DECIMAL(15,4) DEFAULT NULL,
  satistoplam DECIMAL(15,4) DEFAULT NULL,
  kazanc DECIMAL(15,4) DEFAULT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- ---------------------------------------------------------------------------------------------------
-- Sales, invoices, cash and banks
-- ---------------------------------------------------------------------------------------------------

-- Documents: sales and purchase invoices, delivery notes, quick sales. A new row is an open draft
-- (kapat 1) and not deleted (silindi 0) without any insert saying so. The dates are the workstation's
-- short date text, never a date column.
CREATE TABLE fatura (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cari_id INT(11) DEFAULT NULL,
  fatura_turu VARCHAR(50) DEFAULT NULL,
  faturano VARCHAR(50) DEFAULT NULL,
  faturatarihi VARCHAR(20) DEFAULT NULL,
  sevktarihi VARCHAR(20) DEFAULT NULL,
  aciklama VARCHAR(255) DEFAULT NULL,
  parabirimi VARCHAR(10) DEFAULT NULL,
  aratoplam DECIMAL(10,2) DEFAULT 0,
  kdv DECIMAL(15,4) DEFAULT NULL,
  geneltoplam DECIMAL(15,4) DEFAULT NULL,
  iskontotoplam DECIMAL(15,4) DEFAULT NULL,
  tevkifat DECIMAL(15,4) DEFAULT 0,
  tevkifatoran VARCHAR(255) DEFAULT NULL,
  tevkifedilen DECIMAL(15,4) DEFAULT NULL,
  beyanedilen DECIMAL(15,4) DEFAULT NULL,
  matrahlar VARCHAR(255) DEFAULT NULL,
  odemesekli VARCHAR(50) DEFAULT NULL,
  kapat INT(11) NOT NULL DEFAULT 1,
  silindi INT(11) NOT NULL DEFAULT 0,
  yazi VARCHAR(500) DEFAULT NULL,
  -- The workstation whose till made the document: each till keeps an open draft of its own.
  istasyon VARCHAR(64) DEFAULT NULL,
  -- When the header was last written, kept by the server for any workstation's write (see faturadetay).
  sonyazma DATETIME NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  KEY idx_fatura_cari_tur_kapat (cari_id, fatura_turu, kapat),
  KEY idx_fatura_tur_kapat_silindi (fatura_turu, kapat, silindi),
  KEY idx_fatura_kapat_silindi (kapat, silindi)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Document lines. kdv is the rate text ("18", "08"); a line written without quantities counts 1.
CREATE TABLE faturadetay (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  fatura_id INT(11) DEFAULT NULL,
  stok_kodu VARCHAR(50) DEFAULT NULL,
  urun_kodu VARCHAR(50) DEFAULT NULL,
  urun_adi VARCHAR(255) DEFAULT NULL,
  fiyat DECIMAL(10,4) DEFAULT 0,
  miktar DECIMAL(10,3) DEFAULT 1,
  birim VARCHAR(50) DEFAULT NULL,
  temelmiktar DECIMAL(10,3) DEFAULT 1,
  sadet DECIMAL(10,3) DEFAULT 1,
  iskonto DECIMAL(15,4) DEFAULT 0,
  iskontotutari DECIMAL(15,4) DEFAULT 0,
  kdv VARCHAR(100) DEFAULT '18',
  kdvdh VARCHAR(20) DEFAULT NULL,
  kdvtutari DECIMAL(10,4) DEFAULT 0,
  aratoplam DECIMAL(10,4) DEFAULT 0,
  uruntur VARCHAR(150) DEFAULT NULL,
  hizmetbitis DATE DEFAULT NULL,
  uhdet VARCHAR(5) DEFAULT NULL,
  depo VARCHAR(100) DEFAULT NULL,
  -- When the line was last written, kept by the server also for a workstation of the previous release,
  -- which names no column of ours: a till takes over a draft without a till only when nothing of it
  -- was written for a while. Null on a row written before an older database had the column.
  sonyazma DATETIME NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  KEY idx_faturadetay_fatura_id (fatura_id, stok_kodu)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Official VAT-withholding codes; read only (the program has no editor for them).
-- yuzde is the percent of the VAT withheld. kodu holds no "-": the list item is kodu + " - " + aciklama.
CREATE TABLE tevkifat (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  kodu VARCHAR(10) DEFAULT NULL,
  aciklama VARCHAR(255) DEFAULT NULL,
  oran VARCHAR(20) DEFAULT NULL,
  yuzde DECIMAL(15,4) DEFAULT NULL,
  KEY idx_tevkifat_kodu (kodu)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Cash boxes.
CREATE TABLE kasalar (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  kasaadi VARCHAR(100) DEFAULT NULL,
  yetkili VARCHAR(100) DEFAULT NULL,
  aciklama VARCHAR(255) DEFAULT NULL,
  durum VARCHAR(20) DEFAULT NULL,
  tarih DATE DEFAULT NULL,
  KEY idx_kasalar_kasaadi (kasaadi)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Cash movements; islem "GELİR"/"GİDER", evrakno the originating movement or document.
-- evrakno has no default: only rows without one may be deleted by hand.
CREATE TABLE kasa (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  kasa INT(11) DEFAULT NULL,
  aciklama VARCHAR(255) DEFAULT NULL,
  evrakno VARCHAR(50) DEFAULT NULL,
  tutar DECIMAL(15,4) DEFAULT NULL,
  tarih DATE DEFAULT NULL,
  ggtur VARCHAR(100) DEFAULT NULL,
  islem VARCHAR(20) DEFAULT NULL,
  kaydeden INT(11) DEFAULT NULL,
  kayittarihi VARCHAR(50) DEFAULT NULL,
  degistiren INT(11) DEFAULT NULL,
  degistirmetarihi VARCHAR(50) DEFAULT NULL,
  KEY idx_kasa_kasa (kasa, tarih),
  KEY idx_kasa_tarih (tarih)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Income and expense types.
CREATE TABLE ggturleri (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  ggtur VARCHAR(100) DEFAULT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Bank accounts.
CREATE TABLE bankalar (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  bankaadi VARCHAR(100) DEFAULT NULL,
  subesi VARCHAR(100) DEFAULT NULL,
  subekodu VARCHAR(20) DEFAULT NULL,
  hesapno VARCHAR(50) DEFAULT NULL,
  iban VARCHAR(50) DEFAULT NULL,
  yetkilisi VARCHAR(100) DEFAULT NULL,
  telefon VARCHAR(20) DEFAULT NULL,
  email VARCHAR(100) DEFAULT NULL,
  websitesi VARCHAR(100) DEFAULT NULL,
  adres VARCHAR(255) DEFAULT NULL,
  note VARCHAR(255) DEFAULT NULL,
  kaydeden INT(11) DEFAULT NULL,
  kayittarihi VARCHAR(50) DEFAULT NULL,
  degistiren INT(11) DEFAULT NULL,
  degistirmetarihi VARCHAR(50) DEFAULT NULL,
  KEY idx_bankalar_bankaadi (bankaadi)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Bank movements; borc money in, alacak money out; islemsaati is a time text.
CREATE TABLE bankahareketleri (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  bankaid INT(11) DEFAULT NULL,
  aciklama VARCHAR(255) DEFAULT NULL,
  evrakno VARCHAR(50) DEFAULT NULL,
  borc DECIMAL(15,4) DEFAULT NULL,
  alacak DECIMAL(15,4) DEFAULT NULL,
  toplam DECIMAL(15,4) DEFAULT NULL,
  bakiye DECIMAL(15,4) DEFAULT NULL,
  islemtarihi DATE DEFAULT NULL,
  islemsaati VARCHAR(30) DEFAULT NULL,
  ggtur VARCHAR(100) DEFAULT NULL,
  islemturu VARCHAR(20) DEFAULT NULL,
  silindi SMALLINT(6) NOT NULL DEFAULT 0,
  kaydeden INT(11) DEFAULT NULL,
  kayittarihi VARCHAR(50) DEFAULT NULL,
  degistiren INT(11) DEFAULT NULL,
  degistirmetarihi VARCHAR(50) DEFAULT NULL,
  KEY idx_bankahareketleri_bankaid (bankaid, islemtarihi),
  KEY idx_bankahareketleri_islemtarihi (islemtarihi)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- ---------------------------------------------------------------------------------------------------
-- Technical service, follow-ups and messaging
-- ---------------------------------------------------------------------------------------------------

-- Service jobs. cihazturu holds a cihazturleri id as text; ckodu is the customer's id.
CREATE TABLE teknikservis (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  ckodu INT(6) DEFAULT NULL,
  cari VARCHAR(255) DEFAULT NULL,
  serviskodu VARCHAR(55) DEFAULT NULL,
  cihazkodu VARCHAR(50) DEFAULT NULL,
  cihazturu VARCHAR(100) DEFAULT NULL,
  cihazadi VARCHAR(255) DEFAULT NULL,
  barkodno VARCHAR(50) DEFAULT NULL,
  cihazserino VARCHAR(100) DEFAULT NULL,
  teslimalan SMALLINT(6) DEFAULT NULL,
  teslimtarihi DATETIME DEFAULT NULL,
  tahminiteslimtarihi DATE DEFAULT NULL,
  tahminiteslimsaati TIME DEFAULT NULL,
  sikayet VARCHAR(255) DEFAULT NULL,
  cihazaksesuar VARCHAR(255) DEFAULT NULL,
  yapilacakislemler VARCHAR(255) DEFAULT NULL,
  aciklama VARCHAR(255) DEFAULT NULL,
  garantidurumu VARCHAR(10) DEFAULT NULL,
  garantiay VARCHAR(2) DEFAULT NULL,
  garantiyil DATETIME DEFAULT NULL,
  cihazdurumu VARCHAR(100) DEFAULT NULL,
  yapilanlar LONGTEXT DEFAULT NULL,
  islemfiyati DECIMAL(10,4) DEFAULT NULL,
  iskonto DECIMAL(10,4) DEFAULT NULL,
  ucret DECIMAL(19,2) DEFAULT NULL,
  birimi VARCHAR(10) DEFAULT NULL,
  islemdurumu VARCHAR(15) DEFAULT NULL,
  sonlandirmatarihi DATETIME DEFAULT NULL,
  islemibitiren SMALLINT(6) DEFAULT NULL,
  KEY idx_teknikservis_ckodu (ckodu),
  KEY idx_teknikservis_serviskodu (serviskodu),
  KEY idx_teknikservis_islemdurumu (islemdurumu)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Device types. Only id and cihazturu: the job list joins it to teknikservis with "select *".
CREATE TABLE cihazturleri (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cihazturu VARCHAR(100) DEFAULT NULL,
  KEY idx_cihazturleri_cihazturu (cihazturu)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Priced service operations by type. onay has no default: the upgrade's modify leaves none.
CREATE TABLE cihazislemler (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  islem VARCHAR(255) DEFAULT NULL,
  islemturu VARCHAR(150) DEFAULT NULL,
  tutar DECIMAL(15,4) DEFAULT NULL,
  onay SMALLINT(1) DEFAULT NULL,
  KEY idx_cihazislemler_islemturu (islemturu, islem)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Product and service follow-ups with their end dates; ogiptal 1 = cancelled.
CREATE TABLE urunhizmettakip (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cari INT(11) DEFAULT NULL,
  urunhizmetadi VARCHAR(255) DEFAULT NULL,
  uruntur VARCHAR(150) DEFAULT NULL,
  islemtarih DATE DEFAULT NULL,
  bitistarih DATE DEFAULT NULL,
  birim VARCHAR(50) DEFAULT NULL,
  miktar DECIMAL(15,4) DEFAULT NULL,
  durum VARCHAR(50) DEFAULT NULL,
  silindi SMALLINT(6) NOT NULL DEFAULT 0,
  ogiptal SMALLINT(6) NOT NULL DEFAULT 0,
  KEY idx_urunhizmettakip_cari (cari, bitistarih),
  KEY idx_urunhizmettakip_bitistarih (silindi, bitistarih)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- Log of customer notifications by SMS, e-mail and phone. iletimtarih is a delivery-time text.
CREATE TABLE bilgilendirmeler (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cari INT(11) DEFAULT NULL,
  tservisid INT(11) DEFAULT NULL,
  mesaj TEXT DEFAULT NULL,
  tarih DATETIME DEFAULT NULL,
  durum VARCHAR(50) DEFAULT NULL,
  mesajid VARCHAR(100) DEFAULT NULL,
  gonderen INT(11) DEFAULT NULL,
  mesajsekli VARCHAR(10) DEFAULT NULL,
  iletimtarih VARCHAR(30) DEFAULT NULL,
  personel VARCHAR(100) DEFAULT NULL,
  KEY idx_bilgilendirmeler_cari (cari),
  KEY idx_bilgilendirmeler_mesajid (mesajid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

-- ---------------------------------------------------------------------------------------------------
-- Rows every company starts with
-- ---------------------------------------------------------------------------------------------------

-- The company settings row; the settings form edits it, nothing inserts another.
INSERT INTO ayarlar (firmaismi, mailserver, mailadresi, sifre, smtpport, smsuser, smssifre, orginator,
                     onlineodeme1, optik, saglikmodulu, firmaunvani, vergidairesi, vergino, mersisno,
                     ticsicil, adres, ilce, il, efaturafirma, ekulad, esifre)
VALUES ('', '', '', '', '587', '', '', '', '', 0, 0, '', '', '', '', '', '', '', '', '', '', '');

-- The first login. yetki 0: with 1 the quick sale would open at every login.
INSERT INTO kullanicilar (adsoyad, kulad, sifre, aktif, yetki, paragorme, yetkiler)
VALUES ('Yönetici', 'admin', 'admin', 1, 0, 1, NULL);

-- VAT-withholding codes with their ratio and the percent of the VAT withheld.
INSERT INTO tevkifat (kodu, aciklama, oran, yuzde) VALUES
('601', 'Yapım İşleri ile Bu İşlerle Birlikte İfa Edilen Mühendislik-Mimarlık ve Etüt-Proje Hizmetleri', '4/10', 40),
('602', 'Etüt, Plan-Proje, Danışmanlık, Denetim ve Benzeri Hizmetler', '9/10', 90),
('603', 'Makine, Teçhizat, Demirbaş ve Taşıtlara Ait Tadil, Bakım ve Onarım Hizmetleri', '7/10', 70),
('604', 'Yemek Servis Hizmeti', '5/10', 50),
('605', 'Organizasyon Hizmeti', '5/10', 50),
('606', 'İşgücü Temin Hizmetleri', '9/10', 90),
('607', 'Özel Güvenlik Hizmeti', '9/10', 90),
('608', 'Yapı Denetim Hizmetleri', '9/10', 90),
('609', 'Fason Olarak Yaptırılan Tekstil ve Konfeksiyon İşleri, Çanta ve Ayakkabı Dikim İşleri ve Bu İşlere Aracılık Hizmetleri', '7/10', 70),
('610', 'Turistik Mağazalara Verilen Müşteri Bulma / Götürme Hizmetleri', '9/10', 90),
('611', 'Spor Kulüplerinin Yayın, Reklam ve İsim Hakkı Gelirlerine Konu İşlemleri', '9/10', 90),
('612', 'Temizlik Hizmeti', '9/10', 90),
('613', 'Çevre ve Bahçe Bakım Hizmetleri', '9/10', 90),
('614', 'Servis Taşımacılığı Hizmeti', '5/10', 50),
('615', 'Her Türlü Baskı ve Basım Hizmetleri', '7/10', 70),
('616', 'Diğer Hizmetler', '5/10', 50),
('617', 'Hurda Metalden Elde Edilen Külçe Teslimleri', '7/10', 70),
('618', 'Hurda Metalden Elde Edilenler Dışındaki Bakır, Çinko, Demir Çelik, Alüminyum ve Kurşun Külçe Teslimi', '7/10', 70),
('619', 'Bakır, Çinko, Alüminyum ve Kurşun Ürünlerinin Teslimi', '7/10', 70),
('620', 'İstisnadan Vazgeçenlerin Hurda ve Atık Teslimi', '7/10', 70),
('621', 'Metal, Plastik, Lastik, Kauçuk, Kağıt ve Cam Hurda ve Atıklardan Elde Edilen Hammadde Teslimi', '9/10', 90),
('622', 'Pamuk, Tiftik, Yün ve Yapağı ile Ham Post ve Deri Teslimleri', '9/10', 90),
('623', 'Ağaç ve Orman Ürünleri Teslimi', '5/10', 50),
('624', 'Yük Taşımacılığı Hizmeti', '2/10', 20),
('625', 'Ticari Reklam Hizmetleri', '3/10', 30),
('626', 'Diğer Teslimler', '2/10', 20),
('627', 'Demir-Çelik Ürünlerinin Teslimi', '5/10', 50);
