"""The program's flows as a screen-reader user meets them: every control found by role and
accessible name on the AT-SPI bus, every key through XTEST, every message read from the bus.

    flows.py <flow> <tuvira-admin> <tuvira-api>
"""

import os
import re
import signal
import sqlite3
import time

from tuvira_a11y import EMAIL, PASSWORD, Atspi, check, children, has_state, is_message, pump, role, run, wait_until

RESERVAS = "Gerenciamento de reservas"
PREMIOS = "Gerencimaneto de premios"
LOCALIZACAO = "Cadastro de Localizaçâo"


def signed_in(d):
    d.sign_in()
    d.find("label", RESERVAS)
    d.find("combo box", "Localização")


def sign_in(d):
    since = d.mark()
    signed_in(d)
    # The reservation screen covers the login screen: its controls are no longer showing.
    d.gone("push button", "Login")
    d.find("push button", "Menu")
    check(not any(is_message(*e) for e in d.events[since:]), "a message was announced on a successful sign-in")


def refused_sign_in(d):
    since = d.mark()
    d.sign_in(EMAIL, "senha-errada")
    # The API's refusal, after the screen's and the client's prefixes, read from the bus.
    event = d.wait_event("the refusal", lambda *e: is_message(*e) and e[3].startswith(
        "Erro no login: Exception: Erro na comunicação com a API: Exception: "), since)
    message = d.find("notification", event[3])
    check(event[3] == message.get_name(), "the bar's name is not the message")
    check(len(event[3]) > len("Erro no login: Exception: Erro na comunicação com a API: Exception: "),
          "the API's own message is missing")
    # The screen stays, ready for another attempt.
    d.find("push button", "Login")


def show_first_location(d):
    """Chooses the first location from the keyboard, without opening the list, and waits for
    its spaces in the grid."""
    combo = d.find("combo box", "Localização")
    wait_until("the locations loaded", lambda: has_state(combo, Atspi.StateType.ENABLED))
    d.tab_to("combo box", "Localização")
    d.key("Down")
    grid = d.find("table", "Vagas")
    wait_until("the location's spaces in the grid", lambda: any(", " in c.get_name() for c in children(grid)))


def grid_edit(d):
    signed_in(d)
    before = {s["id"]: s for loc in d.locations() for s in loc["parkingSpaces"]}
    show_first_location(d)

    # From the list of locations, past the search and filters, to the grid.
    first = d.tab_to("table cell", None)
    check(", " in first[3], f"the focused cell reads {first[3]!r}")
    since = d.mark()
    d.key("Right")
    second = d.wait_focus("table cell", "", since)
    check(second[3] != first[3], "Right did not move to another space")
    # Name and status, then the kind (legend words, else the raw kind) and the floor.
    space_name, status = second[3].split(", ")
    check(status in ("Livre", "Ocupado"), f"status {status!r}")
    check(", andar " in second[4], f"the cell's description reads {second[4]!r}")
    since = d.mark()
    d.key("End")
    last_of_row = d.wait_focus("table cell", "", since)
    since = d.mark()
    d.key("Home")
    d.wait_focus("table cell", first[3], since)
    since = d.mark()
    d.key("Right")
    d.wait_focus("table cell", second[3], since)
    check(last_of_row[3] not in (first[3], second[3]), "End did not reach the end of the row")

    space = next(s for s in before.values() if s["name"] == space_name)
    new_floor = str(space["floor"] + 7)
    since = d.mark()
    d.key("Return")
    dialog_floor = d.find("text", "Andar")
    # The keyboard is in the dialog.
    d.wait_event("the dialog's focus", lambda kind, detail, r, n, desc: kind == "object:state-changed:focused"
                 and detail == 1 and (desc == "Tipo da vaga" or n in ("Andar", "Ocupada", "Cancelar", "Salvar")),
                 since)
    d.type_into(dialog_floor, new_floor)
    d.focus(d.find("push button", "Salvar"))
    since = d.mark()
    d.key("space")
    d.gone("text", "Andar")
    # The same space is current again, in the grid.
    d.wait_focus("table cell", space_name + ", ", since)

    since = d.mark()
    d.focus(d.find("push button", "Salvar Alterações"))
    d.key("Return")
    d.wait_message("Alterações salvas com sucesso!", since)
    after = {s["id"]: s for loc in d.locations() for s in loc["parkingSpaces"]}
    check(after[space["id"]]["floor"] == int(new_floor),
          f"the API holds floor {after[space['id']]['floor']}, not {new_floor}")


def edit_current_space(d, space_name):
    """Opens the focused space's dialog, ticks or unticks "Ocupada" and confirms."""
    since = d.mark()
    d.key("Return")
    box = d.find("check box", "Ocupada")
    d.focus(box)
    d.key("space")
    d.focus(d.find("push button", "Salvar"))
    d.key("space")
    d.gone("check box", "Ocupada")
    d.wait_focus("table cell", space_name + ", ", since)


def cell(d, space_name):
    return d.find("table cell", lambda n: n.startswith(space_name + ", "))


def pending_edits(d):
    """A reload keeps an edit in sight, a pass that the API refuses half-way keeps only the
    refused space pending (marked with the API's message), and "Sair" asks about the rest."""
    signed_in(d)
    spaces = {s["name"]: s for loc in d.locations()[:1] for s in loc["parkingSpaces"]}
    show_first_location(d)
    first = d.tab_to("table cell", None)
    first_name = first[3].split(", ")[0]
    first_space = spaces[first_name]
    edit_current_space(d, first_name)
    new_status = "Livre" if first_space["isOccupied"] else "Ocupado"
    check(cell(d, first_name).get_name() == f"{first_name}, {new_status}, alteração pendente",
          f"the edited cell reads {cell(d, first_name).get_name()!r}")

    # The same location again: the API still holds the old value, the grid shows the edit.
    for _ in range(10):
        since = d.mark()
        d.key("shift+Tab")
        event = d.wait_event("the focus to move", lambda kind, detail, *rest:
                             kind == "object:state-changed:focused" and detail == 1, since)
        if event[2] == "combo box" and event[4] == "Localização":
            break
    else:
        check(False, "Shift+Tab never reached the list of locations")
    d.key("alt+Down")
    d.key("Return")
    wait_until("the reload", lambda: cell(d, first_name).get_name() == f"{first_name}, {new_status}, "
               "alteração pendente")

    # A second space, which another administrator removes before the save.
    back = d.tab_to("table cell", None)
    check(back[3].startswith(first_name + ", "), f"the grid starts again on {back[3]!r}")
    since = d.mark()
    d.key("Right")
    second = d.wait_focus("table cell", "", since)
    second_name = second[3].split(", ")[0]
    edit_current_space(d, second_name)
    with sqlite3.connect(os.path.join(d.tmp, "api.sqlite3")) as db:
        db.execute("DELETE FROM parking_spaces WHERE id = ?", (spaces[second_name]["id"],))
    since = d.mark()
    d.focus(d.find("push button", "Salvar Alterações"))
    d.key("Return")
    d.wait_message("Erro ao salvar alterações: Exception: Erro na comunicação com a API: Exception: "
                   "Erro ao salvar alterações: Vaga não encontrada", since)
    wait_until("the accepted space without its mark",
               lambda: cell(d, first_name).get_name() == f"{first_name}, {new_status}")
    check(cell(d, second_name).get_name().endswith(", alteração recusada: Vaga não encontrada"),
          f"the refused cell reads {cell(d, second_name).get_name()!r}")
    after = {s["id"]: s for loc in d.locations() for s in loc["parkingSpaces"]}
    check(after[first_space["id"]]["isOccupied"] != first_space["isOccupied"], "the API did not take the edit")
    d.find("label", "1 alteração pendente")

    # "Sair" asks about the refused edit; leaving drops it.
    open_menu(d)
    d.focus(d.find("push button", "Sair"))
    d.key("Return")
    d.find("label", "Há 1 alteração não salva. Sair mesmo assim?")
    d.focus(d.find("push button", "Sair mesmo assim"))
    d.key("Return")
    d.find("push button", "Login")


def read_again(d):
    """Another administrator changes two spaces while this one has an edit pending: "Atualizar"
    (F5) marks the space changed there, and the edited one, whose floor both changed, as a
    conflict; "Manter minha alteração" in its dialog and a save send the edit onto the other
    administrator's change."""
    signed_in(d)
    spaces = {s["name"]: s for loc in d.locations()[:1] for s in loc["parkingSpaces"]}
    show_first_location(d)
    first = d.tab_to("table cell", None)
    mine = spaces[first[3].split(", ")[0]]
    since = d.mark()
    d.key("Right")
    theirs = spaces[d.wait_focus("table cell", "", since)[3].split(", ")[0]]
    since = d.mark()
    d.key("Left")
    d.wait_focus("table cell", mine["name"] + ", ", since)

    # This administrator moves the first space up 7 floors, and does not save yet.
    my_floor = mine["floor"] + 7
    since = d.mark()
    d.key("Return")
    d.type_into(d.find("text", "Andar"), str(my_floor))
    d.focus(d.find("push button", "Salvar"))
    d.key("space")
    d.gone("text", "Andar")
    d.wait_focus("table cell", mine["name"] + ", ", since)

    # Another administrator, signed in on its own: the same space 3 floors up and turned over;
    # the space beside it turned over.
    token = d.api("PUT", "/Login", {"email": EMAIL, "password": PASSWORD})["token"]
    codes = {"Electric": 0, "Combustion": 1}
    for space, floor in ((mine, mine["floor"] + 3), (theirs, theirs["floor"])):
        d.api("PATCH", "/ParkingSpace?id=" + space["id"],
              {"floor": floor, "parkingSpaceName": space["name"], "parkingSpaceType": codes.get(space["type"], 2),
               "isOccupied": not space["isOccupied"]}, token)

    d.key("F5")
    d.find("label", "2 vagas mudaram desde a última leitura")
    their_cell = cell(d, theirs["name"])
    check(their_cell.get_description().endswith(", alterada desde a última leitura"),
          f"the space changed there is described as {their_cell.get_description()!r}")
    their_status = "Livre" if theirs["isOccupied"] else "Ocupado"
    check(their_cell.get_name() == f"{theirs['name']}, {their_status}", f"it reads {their_cell.get_name()!r}")
    api_status = "Livre" if mine["isOccupied"] else "Ocupado"
    my_cell = cell(d, mine["name"])
    check(f", conflito: na API agora {api_status}, andar {mine['floor'] + 3}, " in my_cell.get_name(),
          f"the edited space reads {my_cell.get_name()!r}")

    # Its dialog offers the way out; the edit's floor wins, the occupancy is the API's.
    since = d.mark()
    d.key("Return")
    keep = d.find("push button", "Manter minha alteração")
    d.find("push button", "Usar o valor da API")
    d.focus(keep)
    d.key("space")
    d.gone("push button", "Manter minha alteração")
    d.wait_focus("table cell", mine["name"] + ", ", since)
    wait_until("the conflict resolved", lambda: cell(d, mine["name"]).get_name() ==
               f"{mine['name']}, {api_status}, alteração pendente")

    since = d.mark()
    d.focus(d.find("push button", "Salvar Alterações"))
    d.key("Return")
    d.wait_message("Alterações salvas com sucesso!", since)
    after = {s["id"]: s for loc in d.locations() for s in loc["parkingSpaces"]}
    check(after[mine["id"]]["floor"] == my_floor, f"the API holds floor {after[mine['id']]['floor']}, not {my_floor}")
    check(after[mine["id"]]["isOccupied"] != mine["isOccupied"], "the other administrator's occupancy was lost")


def choose_location(d, location):
    """Chooses a location in the drop-down list by typing the start of its name, and waits for
    its spaces in the grid."""
    combo = d.find("combo box", "Localização")
    wait_until("the locations loaded", lambda: has_state(combo, Atspi.StateType.ENABLED))
    d.tab_to("combo box", "Localização")
    d.type(location["name"].split()[0])  # a space would open the list
    names = {s["name"] for s in location["parkingSpaces"]}
    grid = d.find("table", "Vagas")
    wait_until(f"the spaces of {location['name']!r} in the grid",
               lambda: any(c.get_name().split(", ")[0] in names for c in children(grid)))


def br(number):
    """A count as the program writes it: 2.406."""
    return f"{number:,}".replace(",", ".")


def write_table(d, rows):
    """A table as a spreadsheet in Brazilian Portuguese saves it as CSV: semicolons, a byte-order
    mark and CRLF line ends. The name has a space, as people's files do (and no accent: XTEST
    types one by remapping a key for a moment, which a busy machine can lose)."""
    path = os.path.join(d.tmp, "vagas revisadas.csv")
    with open(path, "w", encoding="utf-8-sig", newline="") as table:
        for row in [("id", "nome", "andar", "tipo", "ocupada"), *rows]:
            table.write(";".join(str(field) for field in row) + "\r\n")
    return path


def row(space, floor=None, occupied=None):
    occupied = space["isOccupied"] if occupied is None else occupied
    return (space["id"], space["name"], space["floor"] if floor is None else floor, space["type"],
            "sim" if occupied else "não")


def import_table(d, path, summary):
    """"Importar planilha", the path typed into the file dialog, the preview read and applied."""
    d.tab_to("push button", "Importar planilha")
    since = d.mark()
    d.key("Return")
    # The file dialog opens with the keyboard in its file name.
    d.wait_focus("text", "", since)
    d.type(path)
    d.key("Return")
    preview = d.find("dialog", "Importar planilha")
    d.find("label", summary, preview)
    return preview


def apply_import(d, preview):
    d.focus(d.find("push button", "Aplicar", preview))
    d.key("Return")
    d.gone("dialog", "Importar planilha")
    d.activate()


def import_spreadsheet(d):
    """A table edited by hand is imported, previewed, applied and saved; the API then holds
    exactly the table's changes."""
    signed_in(d)
    location = next(loc for loc in d.locations() if loc["name"] == "Estacionamento Central Paulista")
    spaces = location["parkingSpaces"][:3]
    choose_location(d, location)
    moved, freed, same = spaces
    path = write_table(d, [row(moved, floor=moved["floor"] + 1),
                           row(freed, occupied=not freed["isOccupied"]),
                           row(same),
                           ("zz", "Nenhuma", 1, "Pcd", "sim")])

    preview = import_table(d, path, "2 vagas mudam, 1 linha sem mudança, 1 recusada")
    d.find("list item", 'linha 5: vaga "zz" não existe nesta localização', preview)
    apply_import(d, preview)
    d.find("label", "2 alterações pendentes")
    status = "Ocupado" if not freed["isOccupied"] else "Livre"
    check(cell(d, freed["name"]).get_name() == f"{freed['name']}, {status}, alteração pendente",
          f"the imported cell reads {cell(d, freed['name']).get_name()!r}")
    # Nothing has gone to the API yet.
    before = {s["id"]: s for loc in d.locations() for s in loc["parkingSpaces"]}
    check(before[moved["id"]] == moved and before[freed["id"]] == freed, "the import sent something by itself")

    since = d.mark()
    d.focus(d.find("push button", "Salvar Alterações"))
    d.key("Return")
    d.wait_message("Alterações salvas com sucesso!", since)
    after = {s["id"]: s for loc in d.locations() for s in loc["parkingSpaces"]}
    check(after[moved["id"]] == dict(moved, floor=moved["floor"] + 1), f"the API holds {after[moved['id']]}")
    check(after[freed["id"]] == dict(freed, isOccupied=not freed["isOccupied"]), f"the API holds {after[freed['id']]}")
    changed = [i for i in before if before[i] != after[i]]
    check(sorted(changed) == sorted([moved["id"], freed["id"]]), f"the save changed {changed}")
    d.find("label", "Nenhuma alteração pendente")


def stop_save(d):
    """A save of every space of a large car park, stopped while a slow API answers its first
    request: that request completes, nothing after it is sent, and the rest stays pending."""
    signed_in(d)
    location = next(loc for loc in d.locations() if loc["name"].startswith("Shopping Vila Olímpia"))
    spaces = location["parkingSpaces"]
    total = len(spaces)
    choose_location(d, location)
    path = write_table(d, [row(s, occupied=not s["isOccupied"]) for s in spaces])
    preview = import_table(d, path, f"{br(total)} vagas mudam, 0 linhas sem mudança, 0 recusadas")
    apply_import(d, preview)
    d.find("label", f"{br(total)} alterações pendentes")

    # The API stops answering for a while: the first request waits on its way.
    os.kill(d.api_process.pid, signal.SIGSTOP)
    try:
        d.focus(d.find("push button", "Salvar Alterações"))
        d.key("Return")
        shown = f"Enviando 0 de {br(total)}"
        d.find("label", shown)
        bar = d.find("progress bar", "Envio das alterações")
        value = bar.get_value_iface()
        check((value.get_current_value(), value.get_maximum_value()) == (0, total),
              f"the bar is at {value.get_current_value()} of {value.get_maximum_value()}")
        check(bar.get_description() == shown, f"the bar reads {bar.get_description()!r}")
        since = d.mark()
        d.focus(d.find("push button", "Parar envio"))
        d.key("Return")
    finally:
        os.kill(d.api_process.pid, signal.SIGCONT)
    d.wait_message(f"Envio interrompido: 1 de {br(total)} alterações enviadas", since)
    d.gone("push button", "Parar envio")
    # The keyboard is back on the button that starts a pass, not on the next control.
    d.wait_focus("push button", "Salvar Alterações", since)
    d.find("label", f"{br(total - 1)} alterações pendentes")
    after = {s["id"]: s for loc in d.locations() for s in loc["parkingSpaces"]}
    changed = [s["id"] for s in spaces if after[s["id"]]["isOccupied"] != s["isOccupied"]]
    check(len(changed) == 1, f"the API took {len(changed)} edits")


def undo_redo(d):
    """Every space of the first location made occupied at once, Ctrl+Z (the count is back, the
    step named on "Refazer"), Ctrl+Shift+Z, Ctrl+S: the API holds the values, and nothing is
    left to undo."""
    signed_in(d)
    spaces = d.locations()[0]["parkingSpaces"]
    total = len(spaces)
    show_first_location(d)
    d.tab_to("table cell", None)
    d.key("ctrl+a")
    d.find("label", f"{br(total)} vagas selecionadas")
    d.focus(d.find("push button", "Editar selecionadas"))
    since = d.mark()
    d.key("Return")
    # The dialog opens on "Tipo"; "Ocupação" comes next (a drop-down list is named by its item).
    d.wait_focus("combo box", "Manter", since)
    d.find("label", "Ocupação")
    since = d.mark()
    d.key("Tab")
    d.wait_focus("combo box", "Manter", since)
    d.key("End")
    d.find("combo box", "Ocupada")
    d.focus(d.find("push button", "Aplicar"))
    d.key("Return")
    d.gone("dialog", "Editar selecionadas")
    d.activate()
    d.find("label", f"{br(total)} alterações pendentes")
    undo = d.find("push button", "Desfazer")
    check(undo.get_description() == f"Desfazer: editar {br(total)} vagas (Ctrl+Z)",
          f"\"Desfazer\" reads {undo.get_description()!r}")

    # The keys work from anywhere on the screen: here from "Salvar Alterações".
    d.focus(d.find("push button", "Salvar Alterações"))
    d.key("ctrl+z")
    d.find("label", "Nenhuma alteração pendente")
    redo = d.find("push button", "Refazer")
    wait_until("the step on \"Refazer\"",
               lambda: redo.get_description() == f"Refazer: editar {br(total)} vagas (Ctrl+Shift+Z ou Ctrl+Y)")
    check(undo.get_description() == "Nada a desfazer (Ctrl+Z)", f"\"Desfazer\" reads {undo.get_description()!r}")
    d.key("ctrl+shift+z")
    d.find("label", f"{br(total)} alterações pendentes")

    since = d.mark()
    d.key("ctrl+s")
    d.wait_message("Alterações salvas com sucesso!", since)
    after = {s["id"]: s for loc in d.locations() for s in loc["parkingSpaces"]}
    check(all(after[s["id"]]["isOccupied"] for s in spaces), "the API does not hold every space occupied")
    wait_until("nothing left to undo", lambda: undo.get_description() == "Nada a desfazer (Ctrl+Z)")


def recover_after_kill(d):
    """Two spaces edited one by one and twenty in one bulk edit, then the program killed before
    "Salvar Alterações": at the next sign-in it offers the edits, "Recuperar" brings them back
    pending on their location, and a save sends every one of them to the API."""
    signed_in(d)
    location = next(loc for loc in d.locations() if loc["name"] == "Estacionamento Central Paulista")
    spaces = {s["name"]: s for s in location["parkingSpaces"]}
    choose_location(d, location)
    first = d.tab_to("table cell", None)
    one_by_one = [first[3].split(", ")[0]]
    edit_current_space(d, one_by_one[0])
    since = d.mark()
    d.key("Right")
    one_by_one.append(d.wait_focus("table cell", "", since)[3].split(", ")[0])
    edit_current_space(d, one_by_one[1])

    # The next twenty, selected with Shift+Right, moved to floor 77 together.
    d.key("Right")
    d.key(*["shift+Right"] * 19)
    d.find("label", "20 vagas selecionadas")
    d.focus(d.find("push button", "Editar selecionadas"))
    d.key("Return")
    d.focus(d.find("check box", "Alterar o andar"))
    d.key("space")
    d.type_into(d.find("text", "Andar"), "77")
    d.focus(d.find("push button", "Aplicar"))
    d.key("Return")
    d.gone("check box", "Alterar o andar")
    d.activate()
    d.find("label", "22 alterações pendentes")

    def pending():
        """The spaces in sight marked pending."""
        return {c.get_name().split(", ")[0] for c in d.find_all("table cell")
                if c.get_name().endswith(", alteração pendente")}
    check(pending(), "no pending space in sight")

    d.kill_and_start_again()
    signed_in(d)
    question = d.find("label", lambda n: re.fullmatch(
        r"Há 22 alterações não salvas de \d\d/\d\d/\d{4} \d\d:\d\d\. Recuperar\?", n) is not None).get_name()
    d.find("push button", "Descartar")
    d.focus(d.find("push button", "Recuperar"))
    d.key("Return")
    d.gone("label", question)
    d.activate()
    # On their location, which shows by itself.
    d.find("label", "22 alterações pendentes")
    # The grid starts again at its top, where the two edited one by one are.
    wait_until("the recovered edits in the grid", lambda: set(one_by_one) <= pending())
    since = d.mark()
    d.focus(d.find("push button", "Salvar Alterações"))
    d.key("Return")
    d.wait_message("Alterações salvas com sucesso!", since)
    d.find("label", "Nenhuma alteração pendente")
    after = {s["id"]: s for loc in d.locations() for s in loc["parkingSpaces"]}
    for n in one_by_one:
        before = spaces[n]
        check(after[before["id"]] == dict(before, isOccupied=not before["isOccupied"]),
              f"the API holds {after[before['id']]} for {n}")
    bulk = [s for n, s in spaces.items() if n not in one_by_one and after[s["id"]] != s]
    check(len(bulk) == 20, f"the save changed {len(bulk)} spaces besides the two edited one by one")
    for space in bulk:
        check(after[space["id"]] == dict(space, floor=77), f"the API holds {after[space['id']]} for {space['name']}")


def tab_cycle(d, start):
    """Tab from `start` round to it again: each control reached, as (role, name, description)."""
    d.focus(start)
    reached = []
    for _ in range(30):
        since = d.mark()
        d.key("Tab")
        d.wait_event("the focus to move", lambda kind, detail, *rest:
                     kind == "object:state-changed:focused" and detail == 1, since)
        time.sleep(0.2)  # a grid reports its cell, then itself, then its cell again
        pump()
        last = [e for e in d.events[since:] if e[0] == "object:state-changed:focused" and e[1] == 1][-1]
        reached.append((last[2], last[3], last[4]))
        if last[2] == role(start) and last[3] == start.get_name():
            return reached
    raise AssertionError(f"Tab never came back to {start.get_name()!r}: {reached}")


def focused_cells(d):
    return [c.get_name() for c in d.find_all("table cell") if has_state(c, Atspi.StateType.FOCUSED)]


def keyboard_and_reader(d):
    """The reservation screen as a keyboard and screen-reader user meets it: Tab follows what
    the eye sees, the search box is announced when reached, the grid gives its focus up when
    the keyboard leaves it, the shortcuts work (and not under a dialog) and say what they are,
    and each message is announced once."""
    signed_in(d)
    # The search box, reached for the first time, reports its focus before any caret move: a
    # caret move first makes a screen reader take the box as already announced and skip it.
    search = d.find("text", "Buscar vaga pelo nome")
    d.focus(d.find("push button", "Menu"))
    since = d.mark()
    d.key("Tab")
    d.wait_focus("text", "Buscar vaga pelo nome", since)
    box_events = [e for e in d.events[since:] if e[3] == "Buscar vaga pelo nome"
                  and e[0] in ("object:state-changed:focused", "object:text-caret-moved")]
    check(box_events[0][0] == "object:state-changed:focused", f"the search box reported {box_events[:2]} first")
    # With its name and its shortcuts.
    check(search.get_description() == "Atalho: Ctrl+F; Esc limpa a busca", f"search: {search.get_description()!r}")
    location = d.locations()[0]
    choose_location(d, location)

    # Top to bottom, left to right: the top bar, the search and filter row above the box, the
    # box (the location with "Atualizar" and its interval, the grid, saving), then the panel
    # beside it; back to the menu button.
    # "Limpar filtros", "Editar selecionadas" and "Descartar alterações" are off.
    reached = tab_cycle(d, d.find("push button", "Menu"))
    # A drop-down list is named by its item, and told apart by its description.
    order = ["célula" if r == "table cell" else desc if r == "combo box" else n for r, n, desc in reached]
    check(order == ["Buscar vaga pelo nome", "Filtrar por tipo", "Filtrar por situação", "Filtrar por andar",
                    "Localização", "Atualizar", "Atualizar automaticamente", "célula", "Salvar Alterações", "Exportar CSV", "Exportar planilha",
                    "Importar planilha", "Menu"], f"Tab order: {order}")
    save = d.find("push button", "Salvar Alterações")
    check(save.get_description() == "Atalho: Ctrl+S", f"save: {save.get_description()!r}")

    # Past the grid, no cell of it stays focused on the bus.
    first = d.tab_to("table cell", None)
    d.tab_to("push button", "Salvar Alterações")
    wait_until("no focused cell", lambda: not focused_cells(d))
    check(d.focused().get_name() == "Salvar Alterações", f"the focus is on {d.focused().get_name()!r}")
    # Back in the grid, the same space is current again.
    since = d.mark()
    d.key("shift+Tab")
    d.wait_focus("table cell", first[3].split(", ")[0] + ", ", since)

    # Ctrl+F from the grid goes to the search box, Esc there clears it.
    since = d.mark()
    d.key("ctrl+f")
    d.wait_focus("text", "Buscar vaga pelo nome", since)
    space_name = first[3].split(", ")[0]
    d.type(space_name)
    wait_until("the search typed", lambda: d.text_of(search) == space_name)
    d.key("Escape")
    wait_until("the search cleared", lambda: d.text_of(search) == "")

    # Under the dialog "Editar Vaga", neither shortcut acts on the screen behind it.
    d.tab_to("table cell", None)
    since = d.mark()
    d.key("Return")
    box = d.find("check box", "Ocupada")
    d.focus(box)
    since = d.mark()
    d.key("ctrl+s", "ctrl+f")
    time.sleep(1)
    pump()
    check(not [e for e in d.events[since:] if is_message(*e)], "a shortcut saved under the dialog")
    check(not [e for e in d.events[since:] if e[0] == "object:state-changed:focused" and e[1] == 1
               and e[3] == "Buscar vaga pelo nome"], "Ctrl+F left the dialog")
    check(has_state(box, Atspi.StateType.FOCUSED), "the dialog lost the keyboard")
    d.key("space")
    d.focus(d.find("push button", "Salvar"))
    d.key("space")
    d.gone("check box", "Ocupada")
    d.find("label", "1 alteração pendente")

    # Ctrl+S saves, and the message is announced once, by itself.
    since = d.mark()
    d.key("ctrl+s")
    d.wait_message("Alterações salvas com sucesso!", since)
    d.find("label", "Nenhuma alteração pendente")
    time.sleep(1)
    pump()
    told = [e for e in d.events[since:] if e[3] == "Alterações salvas com sucesso!"]
    check(len(told) == 1 and is_message(*told[0]) and told[0][4] == "", f"the message was announced as {told}")
    after = {s["id"]: s for loc in d.locations() for s in loc["parkingSpaces"]}
    before = {s["id"]: s for s in location["parkingSpaces"]}
    changed = [i for i in before if before[i]["isOccupied"] != after[i]["isOccupied"]]
    check(len(changed) == 1, f"the save changed {changed}")


def tab_names(d, start):
    return [name for _, name, _ in tab_cycle(d, start)]


def sign_up_and_back(d):
    # Tab goes down each form as it reads, and round again.
    names = tab_names(d, d.find("text", "E-mail"))
    check(names == ["Senha", "Mostrar senha", "Login", "Nao possui uma conta? Cadastre-se", "E-mail"],
          f"login Tab order: {names}")
    link = d.find("link", lambda n: n.endswith("Cadastre-se"))
    d.do_action(link, "Press")
    d.find("label", "Criar acesso")
    d.find("push button", "Cadastrar")
    d.gone("push button", "Login")
    names = tab_names(d, d.find("push button", "Cadastrar"))
    check(names == ["Já Possui uma conta? Entre", "Nome", "Sobrenome", "ID/Gestor", "E-mail", "Senha",
                    "Confirmar Senha", "Cadastrar"], f"sign-up Tab order: {names}")
    back = d.find("link", lambda n: n.endswith("Entre"))
    d.do_action(back, "Press")
    d.find("push button", "Login")
    d.gone("label", "Criar acesso")
    # Enter on the focused line does the same as its action.
    d.focus(d.find("link", lambda n: n.endswith("Cadastre-se")))
    d.key("Return")
    d.find("label", "Criar acesso")


def open_menu(d):
    d.focus(d.find("push button", "Menu"))
    d.key("Return")
    d.find("label", "Outras Páginas")


def choose(d, entry, title):
    open_menu(d)
    button = d.find("push button", entry)
    d.focus(button)
    d.key("Return")
    d.find("label", title)


def side_menus(d):
    signed_in(d)
    # Each administrator screen's menu lists the other two and "Sair", in that order.
    expected = {
        RESERVAS: ["Cadastro de Localizacao", "Gerenciamento de Premios", "Sair"],
        LOCALIZACAO: ["Gerenciamento de Reservas", "Gerenciamento de Premios", "Sair"],
        PREMIOS: ["Gerenciamento de reservas", "Cadastro de Localização", "Sair"],
    }

    def entries():
        menu = d.find("label", "Outras Páginas").get_parent()
        while menu is not None and not d.find_all("push button", "Sair", root=menu):
            menu = menu.get_parent()
        return [b.get_name() for b in d.find_all("push button", root=menu)]

    open_menu(d)
    check(entries() == expected[RESERVAS], f"reservation menu: {entries()}")
    d.key("Escape")
    d.gone("label", "Outras Páginas")
    choose(d, "Cadastro de Localizacao", LOCALIZACAO)
    names = tab_names(d, d.find("push button", "Menu"))
    check(names == ["Tempo LR", "Taxa de reserva", "Nome localização", "Endereço", "Taxa de cancelamento",
                    "Taxa custo por hora", "Cadastrar", "Menu"], f"registration Tab order: {names}")
    open_menu(d)
    check(entries() == expected[LOCALIZACAO], f"location menu: {entries()}")
    d.key("Escape")
    choose(d, "Gerenciamento de Premios", PREMIOS)
    open_menu(d)
    check(entries() == expected[PREMIOS], f"prize menu: {entries()}")
    d.key("Escape")
    choose(d, "Gerenciamento de reservas", RESERVAS)
    open_menu(d)
    d.focus(d.find("push button", "Sair"))
    d.key("Return")
    d.find("push button", "Login")
    check(d.text_of(d.find("text", "E-mail")) == "", "the new login screen is not empty")


def prizes(d):
    signed_in(d)
    choose(d, "Gerenciamento de Premios", PREMIOS)
    since = d.mark()
    d.focus(d.find("push button", "Adicionar Produto"))
    d.key("Return")
    d.wait_message("Por favor, preencha todos os campos.", since)
    for label, text in (("Nome do prêmio", "Vale lavagem"), ("Quantidade disponível", "3"),
                        ("Valor do prêmio", "25"), ("Validade do prêmio", "12/2027"),
                        ("URL da imagem", "http://127.0.0.1:9/nada.png")):
        d.type_into(d.find("text", label), text)
    d.focus(d.find("push button", "Adicionar Produto"))
    d.key("space")
    d.find("label", "Vale lavagem")
    d.find("label", lambda n: n.startswith("Você possui 1 "))
    delete = d.find("push button", "Excluir prêmio")
    d.focus(delete)
    d.key("Return")
    d.gone("label", "Vale lavagem")
    d.find("label", lambda n: n.startswith("Você possui 0 "))


FLOWS = {f.__name__: f for f in (sign_in, refused_sign_in, grid_edit, pending_edits, read_again, import_spreadsheet,
                                  stop_save, undo_redo, recover_after_kill, keyboard_and_reader, sign_up_and_back,
                                  side_menus, prizes)}

if __name__ == "__main__":
    run(FLOWS)
