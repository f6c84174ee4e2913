#!/usr/bin/python3
"""Makes the workbook log templates in TMPL/ from the text templates beside them.

Run from the repository root with Debian's python3-openpyxl: one sheet per category of a
series' text templates, the column titles bold in row 1; the summary template has its four
quantity sheets.
"""
import glob
import os

from openpyxl import Workbook
from openpyxl.styles import Font, PatternFill

CATEGORIES = ["Real-Time", "Demand", "Energy", "Energy(TOU)", "PulseInput", "Counter", "AnalogInput",
              "THD", "VHS", "IHS", "VHS32", "IHS32", "PhaseAngle"]
HEADER_FONT = Font(bold=True)
HEADER_FILL = PatternFill("solid", fgColor="DDEBF7")


def header_sheet(book, name, titles):
    sheet = book.create_sheet(name)
    for column, title in enumerate(titles, start=1):
        cell = sheet.cell(row=1, column=column, value=title)
        cell.font = HEADER_FONT
        cell.fill = HEADER_FILL
    sheet.column_dimensions["A"].width = 22
    sheet.freeze_panes = "B2"


def save_template(book, path):
    book.remove(book.worksheets[0])
    book.template = True
    book.save(path)


def series_templates():
    bases = sorted({os.path.basename(p).split(".")[0] for p in glob.glob("TMPL/*.txtt")})
    for base in bases:
        if base == "Mon_Device":
            continue
        book = Workbook()
        for category in CATEGORIES:
            path = "TMPL/%s.%s.txtt" % (base, category)
            if os.path.exists(path):
                with open(path, encoding="utf-8") as text:
                    header_sheet(book, category, text.readline().rstrip("\r\n").split("\t"))
        save_template(book, "TMPL/%s.xltx" % base)


def summary_template():
    book = Workbook()
    for quantity in ["EP_IMP", "EP_EXP", "EP_TOTAL", "DMD_P"]:
        header_sheet(book, quantity, ["Time"])
    save_template(book, "TMPL/Mon_Device.xltx")


if __name__ == "__main__":
    series_templates()
    summary_template()
