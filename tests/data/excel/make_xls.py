#!/usr/bin/python3
# Makes cariler.xls, the small Excel 97 workbook the import tests read through FreeXL.
# Needs python3-xlwt (Debian); the file is committed, so the build does not.
import datetime
import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Cariler")
date = xlwt.easyxf(num_format_str="DD.MM.YYYY")
bordered = xlwt.easyxf("borders: left thin")
for c, title in enumerate(["Cari Kodu", "Cari Adı", "", "Doğum Tarihi", "Bakiye"]):
    if title:
        sheet.write(0, c, title)
sheet.write(1, 0, "C100")
sheet.write(1, 1, "Ahmet Öz")
sheet.write(1, 3, datetime.date(1985, 4, 7), date)
sheet.write(1, 4, 12.5)
sheet.write(2, 0, 1001)
sheet.write(2, 1, "Şule & Ece")
sheet.write(2, 4, 3)
# Formatted but empty cells below the data: not rows of it.
for r in range(3, 8):
    sheet.write(r, 0, "", bordered)
book.add_sheet("Boş")
book.save("cariler.xls")
