#!/usr/bin/env python3
"""Reads an exported workbook with openpyxl and prints what it holds as JSON:
the sheets, the first worksheet's cells (A to the last used column) with their
values, number formats, fills and borders, the filter, the frozen pane, the
selection and the column widths."""
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def colour(c):
    if c is None:
        return None
    if c.type == "rgb":
        return c.rgb
    if c.type == "indexed":
        return "indexed:%d" % c.indexed
    if c.type == "theme":
        return "theme:%d:%s" % (c.theme, c.tint)
    return c.type


def side(s):
    return None if s is None else s.style


def main(path):
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    out = {
        "sheets": wb.sheetnames,
        "active": wb.active.title,
        "max_row": ws.max_row,
        "max_column": ws.max_column,
        "autofilter": ws.auto_filter.ref,
        "freeze": ws.freeze_panes,
        "selection": [{"pane": s.pane, "activeCell": s.activeCell, "sqref": str(s.sqref)}
                      for s in ws.sheet_view.selection],
        "widths": {},
        "cells": {},
    }
    for col in range(1, ws.max_column + 1):
        letter = get_column_letter(col)
        dim = ws.column_dimensions.get(letter)
        out["widths"][letter] = dim.width if dim is not None else None
    for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column):
        for c in row:
            b = c.border
            out["cells"][c.coordinate] = {
                "value": c.value,
                "type": type(c.value).__name__,
                "format": c.number_format,
                "fill": c.fill.fill_type,
                "fg": colour(c.fill.fgColor),
                "bg": colour(c.fill.bgColor),
                "borders": [side(b.left), side(b.top), side(b.bottom), side(b.right)],
                "border_colours": [colour(x.color) if x is not None else None
                                   for x in (b.left, b.top, b.bottom, b.right)],
                "diagonal": side(b.diagonal),
                "diagonal_up": bool(b.diagonalUp),
                "diagonal_down": bool(b.diagonalDown),
            }
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
