#!/usr/bin/env python3
"""Writes the editor and document-component fixtures (code page 1251, CR LF)."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "fixtures"))

from tplgen import *  # noqa: E402,F401


def invoice():
    framed = dict(frames=(2, 2, 2, 2))
    return template(
        vars=[("Номер", 2), ("Дата", 3), ("Плательщик", 2)],
        queries=[query("Orders", outs=[var("N", 2), var("S", 1)])],
        page_setup=page(9, 1),
        hf=header_footer("Реестр {Номер}", ""),
        components=[
            label(1, (0, 2), "Реестр № {Номер} от {Дата}, плательщик: {Плательщик}", x=1,
                  width=34, height=3, fnt=font("Arial", 12, bold=True)),
            table(2, (1, 1), [4, 20, 10], [
                [cell("№", **framed), cell("Получатель", **framed), cell("Сумма", **framed)],
                [cell("{Нумерация_выборки(1,1)}", **framed), cell("{Orders.N}", **framed),
                 cell("{Orders.S}", align=1, **framed)],
            ], x=1, insert_data=True, header=(1, 1), data_row=2),
            label(3, (2, 1), "Строк: {Количество_строк(Orders)}", x=1, width=30, height=2),
        ])


def under_table():
    """A label whose top is the bottom of a table that grows over a page."""
    framed = dict(frames=(2, 2, 2, 2))
    return template(
        queries=[query("Orders", outs=[var("N", 2)])],
        page_setup=page(9, 1),
        hf=header_footer("", "стр. {Нумерация_страниц(1,1)}", footer_band=band(height=2)),
        components=[
            table(1, (0, 0), [20], [
                [cell("Получатель", **framed)],
                [cell("{Orders.N}", **framed)],
            ], x=1, insert_data=True, header=(1, 1), data_row=2),
            label(2, (1, 0), "Итого под таблицей", x=1, width=30, height=2),
        ])


if __name__ == "__main__":
    write(os.path.join(HERE, "invoice.tpl"), invoice())
    write(os.path.join(HERE, "under_table.tpl"), under_table())
