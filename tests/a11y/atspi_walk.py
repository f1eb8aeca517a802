#!/usr/bin/python3
"""The main window read as a screen reader reads it, over the AT-SPI bus.

Starts the harness (the signed-in main window over the demo data set) with the accessibility bridge on,
then at each window size presses every tab of the rail through the bus and checks that the labels and
buttons on screen are in the accessibility tree under their visible texts, buttons with a press action,
and that nothing focusable is an unnamed filler (a stop a screen reader announces as nothing);
then opens side windows from 我的 the same way and checks them too. In 案件, a mediation organisation's cards
read their lines and hold their buttons, and the card the arrow keys frame is the one a screen reader is told has
the focus, and the case page's sections are radio buttons; the organisation chooser's rows are pressed to choose. In 消息, a service
notice's "查看详情" is a button that opens its page, and the news page's 推荐 and 公告 are page tabs. On every screen, each row of a list that a tap acts on can be
pressed, and each tick is a check box that says whether it is ticked; 通讯录's entries are pressed to open them, and a
tick of the case-file assembly toggled through the bus is told as the page shows it. Keyboard: Tab reaches the navigation
rail from every tab and stays inside an open side window (the harness presses the keys).

    atspi_walk.py HARNESS       (inside a D-Bus session and an X display: the suite's ctest runs it under
                                 xvfb-run in the session of scripts/with_keyring.sh)
Prints "N passed, N failed".
"""

import json
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 40.0
TABS = ["首页", "案件", "通讯录", "消息", "我的"]
SIZES = [(1400, 900), (667, 375)]
# Side windows opened from 我的 by the button or entry named here, closed by their "关闭".
SIDE_WINDOWS = ["立即查看", "费用明细", "累计收益", "个人信息 编辑"]
# Choosers, each a dialog a screen reader names by what it chooses: the road to it from 我的 (entries
# pressed through the bus, "click:" fields clicked by the harness as a hand would) and its name.
CHOOSERS = [
    (["系统设置", "账户安全"], "账户安全"),
    (["银行卡管理", "添加机构账户", "click:开户名"], "开户名"),
    (["立案指标登记", "click:#caseIndexAddRow", "click:送案时间"], "送案时间"),
    (["立案指标登记", "click:#caseIndexAddRow", "click:是否能批量立案"], "是否能批量立案"),
    (["立案指标登记", "click:#caseIndexAddRow", "click:接单地区"], "接单地区"),
    (["银行卡管理", "添加机构账户", "click:开户行支行所在地"], "地区选择"),
]
# The cooperation cases a user without an organisation sees in 案件: each card's lines as texts.
COOPERATION_LINES = ["客户名称：招商银行股份有限公司", "案件件数：120件", "案件件均：35000元/件", "处置区域：浙江省杭州市"]

# The mediation organisation of the demo and its first 诉调 case on 处置中, as the card reads it; the second
# card's report is under review, so its "更新" is grey. The user starts in the first organisation.
FIRST_ORGANISATION = "杭州明衡律师事务所"
MEDIATION_ORGANISATION = "西湖区人民调解委员会"
MEDIATION_LINES = ["招商银行股份有限公司", "债务方：王建国", "管辖地址：杭州市西湖区", "起诉金额：42800.0元", "风险提成比例：7.0%"]
MEDIATION_SECOND_DEBTOR = "债务方：李秀英"
# The sections of the mediation case page, the first shown when it opens.
CASE_SECTIONS = ["案件概述", "详细信息", "状态跟踪"]


class Fail(AssertionError):
    pass


def _safe(fn, default=None):
    try:
        return fn()
    except Exception:
        return default


def walk(root):
    """(node, role, name, actions) of every showing node."""
    out = []
    stack = [(root, 0)]
    while stack:
        node, depth = stack.pop()
        if node is None:
            continue
        if depth > 0 and not _safe(lambda: node.getState().contains(pyatspi.STATE_SHOWING), False):
            continue
        name = (_safe(lambda: node.name, "") or "").strip()
        role = _safe(node.getRoleName, "?")
        acts = _safe(node.queryAction)
        names = []
        if acts is not None:
            names = [_safe(lambda i=i: acts.getName(i), "") for i in range(_safe(lambda: acts.nActions, 0))]
        out.append((node, role, name, names))
        if depth < 80:
            kids = _safe(lambda: list(node), []) or []
            stack.extend((k, depth + 1) for k in reversed(kids))
    return out


def press(node):
    acts = node.queryAction()
    names = [acts.getName(i) for i in range(acts.nActions)]
    for wanted in ("Press", "press", "click"):
        if wanted in names:
            return acts.doAction(names.index(wanted))
    raise Fail("no press action on %r (actions %r)" % (node.name, names))


# A list's rows, and a tree's (Qt's bridge tells a tree item as a table cell).
ROW_ROLES = ("list item", "tree item", "table cell")
BUTTON_ROLES = ("push button", "toggle button", "check box", "radio button", "page tab", "menu item", "list item",
                "link")


class Harness:
    def __init__(self, path):
        env = dict(os.environ)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_ACCESSIBILITY"] = "1"
        env.pop("QT_QPA_PLATFORM", None)
        # libxkbcommon-x11 (the X keyboard under xcb) reads a reply's name that is not NUL-terminated
        # with strnlen, which AddressSanitizer's strict string checks take for an overflow.
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "").replace("strict_string_checks=1", "strict_string_checks=0")
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True,
                                     bufsize=1)
        line = self.answer()
        if line != "ready":
            raise Fail("the harness did not start (%r)" % line)

    def ask(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return self.answer()

    def answer(self):
        """The harness's next answer; other lines on its output (its log) are passed over."""
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise Fail("the harness ended (exit %r)" % self.proc.poll())
            if line.startswith("@@ "):
                return line[3:].strip()

    def close(self):
        _safe(lambda: self.ask("quit"))
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def find_app(name, timeout=TIMEOUT):
    deadline = time.time() + timeout
    while time.time() < deadline:
        for a in _safe(lambda: list(pyatspi.Registry.getDesktop(0)), []) or []:
            if a is not None and _safe(lambda: a.name) == name:
                return a
        time.sleep(0.2)
    raise Fail("the harness is not on the accessibility bus")


TICK_ROLES = ("check box", "radio button", "toggle button")


def has_state(node, state):
    return state is not None and _safe(lambda: node.getState().contains(state), False)


def list_faults(nodes, expected):
    """What a screen reader cannot do with the lists and ticks on screen: a row of a list that a tap acts on
    without a press action, a tick that is no check box or does not say whether it is ticked."""
    out = []
    for name in sorted(set(expected.get("lists", []))):
        found = [n for n, r, nm, _ in nodes if r in ("list", "tree") and nm == name]
        if not found:
            out.append("list %r" % name)
            continue
        rows = [(nm, acts) for lst in found for _, r, nm, acts in walk(lst)[1:] if r in ROW_ROLES]
        if not rows:
            out.append("the rows of the list %r" % name)
        blind = [(nm, acts) for nm, acts in rows if "Press" not in acts]
        if blind:
            out.append("a press on the rows of %r (they offer %r)" % (name, blind[:3]))
    # Its role says a tick can be ticked (Qt's bridge does not tell the state "checkable").
    for tick in expected.get("ticks", []):
        name, ticked = tick["name"], tick["checked"]
        found = [n for n, r, nm, _ in nodes if nm == name and r in TICK_ROLES]
        if not found:
            out.append("the tick %r as a check box (it reads as %r)"
                       % (name, sorted({r for _, r, nm, _ in nodes if nm == name})))
        elif not any(has_state(n, pyatspi.STATE_CHECKED) == ticked for n in found):
            out.append("the tick %r saying it is %s" % (name, "ticked" if ticked else "not ticked"))
    return out


def missing_now(app, harness):
    expected = json.loads(harness.ask("expect"))
    nodes = walk(app)
    names = {n for _, _, n, _ in nodes if n}
    pressable = {n for _, r, n, acts in nodes if n and r in BUTTON_ROLES and acts}
    missing = ["label %r" % t for t in expected["labels"] if t not in names]
    # A button's name may carry more than its label (a tile's count beside its title).
    missing += ["button %r" % t for t in expected["buttons"] if not any(t in n for n in pressable)]
    missing += list_faults(nodes, expected)
    return missing, nodes


def check_screen(app, harness, what, settle=TIMEOUT):
    """Waits until every label and button on screen is in the tree, each row of a list that a tap acts on can be
    pressed and each tick says whether it is ticked; the last misses otherwise."""
    deadline = time.time() + settle
    while True:
        missing, nodes = missing_now(app, harness)
        if not missing or time.time() > deadline:
            break
        time.sleep(0.5)
    if missing:
        raise Fail("%s: not in the accessibility tree: %s" % (what, ", ".join(sorted(set(missing))[:40])))
    blind = blind_stops(nodes)
    if blind:
        raise Fail("%s: focusable without a name: %s" % (what, ", ".join(blind[:12])))
    return nodes


def blind_stops(nodes):
    """The focusable nodes a screen reader announces as nothing: a filler without a name (a scroll area
    that takes Tab over its own controls, a page's plain widget)."""
    out = []
    for node, role, name, _ in nodes:
        if name or role not in ("filler", "panel"):
            continue
        if _safe(lambda: node.getState().contains(pyatspi.STATE_FOCUSABLE), False):
            # Where it is: the nearest ancestor with a name.
            up, where = node, ""
            for _ in range(30):
                up = _safe(lambda: up.parent)
                if up is None:
                    break
                where = (_safe(lambda: up.name, "") or "").strip()
                if where:
                    break
            out.append("a %s under %r" % (role, where))
    return out


def find_pressable(app, name, timeout=TIMEOUT):
    deadline = time.time() + timeout
    while True:
        for node, role, n, acts in walk(app):
            if n == name and role in BUTTON_ROLES and acts:
                return node
        if time.time() > deadline:
            raise Fail("no button %r in the tree" % name)
        time.sleep(0.3)


def press_named(app, name, timeout=TIMEOUT):
    """Finds the button of that name and presses it; a page that makes its rows anew may replace the button
    between the two, so a node that has gone is looked up again."""
    deadline = time.time() + timeout
    while True:
        try:
            return press(find_pressable(app, name, timeout))
        except Fail:
            if time.time() > deadline:
                raise
            time.sleep(0.3)


def wait_name(app, name, timeout=TIMEOUT):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if any(n == name for _, _, n, _ in walk(app)):
            return
        time.sleep(0.3)
    raise Fail("%r never showed" % name)


def close_dialogs(app, settle=1.5, timeout=12):
    """Closes, through the bus, the dialogs that lie over the window: by their close action, else by the
    button "取消" inside them; the case-index reminder by its "暂不填写". The start's dialogs come one after
    another, so this goes on until none has shown for a moment."""
    quiet_since = time.time()
    deadline = time.time() + timeout
    while time.time() < deadline:
        closed = False
        for node, role, _, acts in walk(app):
            if role not in ("dialog", "alert"):
                continue
            if "关闭" in acts:
                a = node.queryAction()
                a.doAction([a.getName(i) for i in range(a.nActions)].index("关闭"))
                closed = True
            else:
                for child, r, n, cacts in walk(node):
                    if n == "取消" and r in BUTTON_ROLES and cacts:
                        press(child)
                        closed = True
                        break
            if closed:
                wait_gone(app, node)
                break
        if not closed:
            for node, role, n, acts in walk(app):
                if n == "暂不填写" and role in BUTTON_ROLES and acts:
                    press(node)
                    wait_gone(app, node)
                    closed = True
                    break
        if closed:
            quiet_since = time.time()
        elif time.time() - quiet_since > settle:
            return
        else:
            time.sleep(0.25)


def wait_gone(app, node, timeout=TIMEOUT):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if not _safe(lambda: node.getState().contains(pyatspi.STATE_SHOWING), False):
            return
        time.sleep(0.2)
    raise Fail("the side window did not close")


def close_all(app, harness):
    """Closes every dialog and side window, the last opened first."""
    for _ in range(6):
        close_dialogs(app, settle=0.5, timeout=4)
        closes = [n for n, r, name, acts in walk(app) if name == "关闭" and r in BUTTON_ROLES and acts]
        if not closes:
            return
        press(closes[-1])
        wait_gone(app, closes[-1])


def check_chooser(app, harness, road, name):
    press_named(app, "我的")
    for step in road:
        if step.startswith("click:"):
            deadline = time.time() + TIMEOUT
            while True:
                answer = harness.ask("click " + step[6:])
                if answer == "ok":
                    break
                if time.time() > deadline:
                    raise Fail("%s: no %r to click (%s)" % (name, step[6:], answer))
                time.sleep(0.3)
        else:
            press_named(app, step)
    deadline = time.time() + TIMEOUT
    while True:
        dialogs = [(n, nm) for n, r, nm, _ in walk(app) if r == "dialog"]
        if any(nm == name for _, nm in dialogs):
            break
        if time.time() > deadline:
            raise Fail("chooser %r: no dialog of that name (dialogs: %r)" % (name, [nm for _, nm in dialogs]))
        time.sleep(0.3)
    if name == "地区选择":
        check_region_tree(app, harness)
    close_all(app, harness)


def check_region_tree(app, harness):
    """The region tree: a screen reader presses its rows, each saying whether it is open; a press on a closed
    region with regions inside opens it (a single choice)."""
    deadline = time.time() + TIMEOUT
    while True:
        faults = list_faults(walk(app), json.loads(harness.ask("expect")))
        closed = [n for n, r, nm, acts in walk(app)
                  if r in ROW_ROLES and "Press" in acts and has_state(n, pyatspi.STATE_EXPANDABLE)
                  and not has_state(n, pyatspi.STATE_EXPANDED)]
        if not faults and closed:
            break
        if time.time() > deadline:
            raise Fail("地区选择: %s" % ("; ".join(faults) or "no closed region a screen reader can press"))
        time.sleep(0.3)
    name = closed[0].name
    do_action(closed[0], "Press")
    # The tree's rows are told again once a region opens: the region is found by its name.
    deadline = time.time() + TIMEOUT
    while not any(r in ROW_ROLES and nm == name and has_state(n, pyatspi.STATE_EXPANDED)
                  for n, r, nm, _ in walk(app)):
        if time.time() > deadline:
            raise Fail("地区选择: a press on %r did not open it" % name)
        time.sleep(0.3)


def check_cooperation(app, harness):
    """A user without an organisation: the cooperation cards read as cards with their lines, each with
    its button "我要接单"."""
    if harness.ask("no-organisation") != "ok":
        raise Fail("the organisations were not dropped")
    close_dialogs(app)
    press_named(app, "案件")
    deadline = time.time() + TIMEOUT
    while True:
        nodes = walk(app)
        cards = [n for n, r, nm, _ in nodes if r == "list item" and COOPERATION_LINES[0] in nm]
        if cards or time.time() > deadline:
            break
        time.sleep(0.3)
    if not cards:
        raise Fail("案件 without an organisation: no card tells %r" % COOPERATION_LINES[0])
    inside = walk(cards[0])
    texts = [nm for _, r, nm, _ in inside if r in ("static", "label", "text")]
    missing = [t for t in COOPERATION_LINES if t not in texts]
    if missing:
        raise Fail("the cooperation card does not read its lines %r (it reads %r)" % (missing, texts))
    if not any(nm == "我要接单" and r in BUTTON_ROLES and acts for _, r, nm, acts in inside):
        raise Fail("the cooperation card holds no button \"我要接单\"")
    buttons = [nm for _, r, nm, acts in nodes if r in BUTTON_ROLES and acts and nm.startswith("我要接单")]
    if any(nm != "我要接单" for nm in buttons):
        raise Fail("a card's button is not named \"我要接单\": %r" % buttons)


class FocusEvents:
    """The focus a screen reader is told of: the bus's focus events, (role, name) of each node that gained it."""

    def __init__(self):
        self.gained = []
        pyatspi.Registry.registerEventListener(self._on, "object:state-changed:focused")

    def _on(self, event):
        if event.detail1:
            self.gained.append((_safe(event.source.getRoleName, "?"), (_safe(lambda: event.source.name, "") or "")))

    def pump(self, seconds=0.0):
        end = time.time() + seconds
        context = GLib.MainContext.default()
        while True:
            while context.pending():
                context.iteration(False)
            if time.time() >= end:
                return
            time.sleep(0.05)

    def wait(self, wanted, timeout=TIMEOUT):
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.pump(0.1)
            if any(wanted(r, n) for r, n in self.gained):
                return True
        return False

    def close(self):
        _safe(lambda: pyatspi.Registry.deregisterEventListener(self._on, "object:state-changed:focused"))


def do_action(node, name):
    acts = node.queryAction()
    names = [acts.getName(i) for i in range(acts.nActions)]
    if name not in names:
        raise Fail("no action %r on %r (actions %r)" % (name, node.name, names))
    return acts.doAction(names.index(name))


def wait_node(app, wanted, what, timeout=TIMEOUT):
    """The first showing node for which wanted(role, name) holds."""
    deadline = time.time() + timeout
    while True:
        for node, role, name, _ in walk(app):
            if wanted(role, name):
                return node
        if time.time() > deadline:
            raise Fail("%s never showed" % what)
        time.sleep(0.3)


def switch_organisation(app, harness, name):
    """Chooses the organisation in the chooser that its chip opens: the arrow keys select it, a press through the
    bus chooses it."""
    press_named(app, FIRST_ORGANISATION)
    dialog = wait_node(app, lambda r, n: r == "dialog" and n == "切换机构", "the organisation chooser")
    for _ in range(8):
        entries = [node for node, r, n, _ in walk(dialog) if r == "list item" and n == name]
        if entries and _safe(lambda: entries[0].getState().contains(pyatspi.STATE_SELECTED), False):
            break
        if harness.ask("key Down") != "ok":
            raise Fail("the chooser does not take the keyboard")
    else:
        raise Fail("the chooser never selects %r" % name)
    # The row pressed through the bus chooses it, as a tap does: the chooser closes and the chip names it.
    do_action(entries[0], "Press")
    wait_gone(app, dialog)
    find_pressable(app, name)


def check_mediation(app, harness):
    """A mediation organisation's 诉调 cases on 处置中: each card a list item reading its lines, holding "查看"
    and "更新" (grey where a report is under review); the card the arrow keys frame is the one the bus says has
    the focus; "查看" pressed through the bus opens the case."""
    close_all(app, harness)
    press_named(app, "案件")
    if not any(n == MEDIATION_ORGANISATION for _, r, n, _ in walk(app) if r in BUTTON_ROLES):
        switch_organisation(app, harness, MEDIATION_ORGANISATION)
    press_named(app, "处置中")
    full = " ".join(MEDIATION_LINES)
    # The list may load again while it is read (the organisation's first answers): a card that went is
    # looked up again.
    deadline = time.time() + TIMEOUT
    while True:
        card = wait_node(app, lambda r, n: r == "list item" and n == full, "a mediation card reading %r" % full)
        inside = walk(card)
        texts = [nm for _, r, nm, _ in inside if r in ("static", "label", "text")]
        buttons = [(nm, acts) for _, r, nm, acts in inside if r in BUTTON_ROLES and r != "list item"]
        if texts == MEDIATION_LINES and [nm for nm, _ in buttons] == ["查看", "更新"]:
            break
        if time.time() > deadline:
            raise Fail("the mediation card reads %r and holds %r, not its lines %r and the buttons \"查看\" and "
                       "\"更新\"" % (texts, [nm for nm, _ in buttons], MEDIATION_LINES))
        time.sleep(0.3)
    if any("Press" not in acts for _, acts in buttons):
        raise Fail("the mediation card's buttons cannot be pressed: %r" % buttons)
    second = wait_node(app, lambda r, n: r == "list item" and MEDIATION_SECOND_DEBTOR in n, "the second mediation card")
    grey = [(node, acts) for node, r, nm, acts in walk(second) if nm == "更新"]
    if not grey or grey[0][1] or _safe(lambda: grey[0][0].getState().contains(pyatspi.STATE_ENABLED), True):
        raise Fail("the \"更新\" of a card whose report is under review can be pressed")

    # The arrows move the frame: the bus tells of the framed card.
    events = FocusEvents()
    try:
        events.pump(0.3)
        do_action(card, "SetFocus")
        if not events.wait(lambda r, n: r == "list item" and n == full):
            raise Fail("framing a mediation card tells no focus (told: %r)" % events.gained[-6:])
        if harness.ask("key Right") != "ok":
            raise Fail("the mediation list does not take the keyboard")
        if not events.wait(lambda r, n: r == "list item" and MEDIATION_SECOND_DEBTOR in n):
            raise Fail("the arrow key's card is not told as focused (told: %r)" % events.gained[-6:])
        framed = wait_node(app, lambda r, n: r == "list item" and MEDIATION_SECOND_DEBTOR in n, "the framed card")
        if not _safe(lambda: framed.getState().contains(pyatspi.STATE_FOCUSED), False):
            raise Fail("the framed mediation card does not say it is focused")
    finally:
        events.close()

    card = wait_node(app, lambda r, n: r == "list item" and n == full, "the first mediation card")
    press([node for node, r, nm, _ in walk(card) if nm == "查看"][0])
    wait_name(app, "更新案件状态")
    # The case page's sections are exclusive choices: radio buttons, the one shown checked.
    sections = [(r, nm, _safe(lambda n=node: n.getState().contains(pyatspi.STATE_CHECKED), False))
                for node, r, nm, _ in walk(app) if nm in CASE_SECTIONS]
    if sorted(nm for _, nm, _ in sections) != sorted(CASE_SECTIONS) or any(r != "radio button" for r, _, _ in sections):
        raise Fail("the case page's sections are not radio buttons: %r" % sections)
    if [nm for _, nm, checked in sections if checked] != [CASE_SECTIONS[0]]:
        raise Fail("the case page's shown section is not the one checked: %r" % sections)
    press_named(app, "返回")
    wait_node(app, lambda r, n: r == "list item" and n == full, "the mediation list after the case page")


def check_address_book(app, harness):
    """通讯录's entries are list items a screen reader presses to open them: "申请历史" opens the history of the
    applications beside the column, an organisation its page."""
    close_all(app, harness)
    press_named(app, "通讯录")
    history = wait_node(app, lambda r, n: r == "list item" and n == "申请历史", "the entry \"申请历史\"")
    do_action(history, "Press")
    applications = wait_node(app, lambda r, n: r == "list" and n == "申请历史", "the history of the applications")
    organisations = wait_node(app, lambda r, n: r == "list" and n == "我的机构", "the list of the organisations")
    rows = [node for node, r, _, _ in walk(organisations)[1:] if r == "list item"]
    if not rows:
        raise Fail("通讯录 lists no organisation")
    do_action(rows[0], "Press")
    wait_gone(app, applications)
    wait_node(app, lambda r, n: n.startswith("机构ID："), "the page of the organisation %r" % _safe(lambda: rows[0].name))


# The case-file assembly of the first package on 处置中, opened by the package's "组卷", and what it is called.
GROUP_VOLUME = "材料列表"


def check_group_volume(app, harness):
    """The case-file assembly's ticks are check boxes that say whether a file goes into the case file: one toggled
    through the bus is told ticked or not as the page shows it."""
    close_all(app, harness)
    press_named(app, "案件")
    press_named(app, "处置中")
    press_named(app, "组卷")
    wait_node(app, lambda r, n: r == "dialog" and n == GROUP_VOLUME, "the case-file assembly")
    check_screen(app, harness, GROUP_VOLUME)

    def shown(name):
        """Whether the page shows the tick `name` ticked, and whether the bus tells it so."""
        ticks = [t["checked"] for t in json.loads(harness.ask("expect"))["ticks"] if t["name"] == name]
        told = [has_state(node, pyatspi.STATE_CHECKED) for node, r, n, _ in walk(app)
                if n == name and r in TICK_ROLES]
        return ticks[:1], told[:1]

    dialog = wait_node(app, lambda r, n: r == "dialog" and n == GROUP_VOLUME, "the case-file assembly")
    boxes = [(node, n) for node, r, n, _ in walk(dialog) if r == "check box"]
    if not boxes:
        raise Fail("%s: no tick is a check box" % GROUP_VOLUME)
    node, name = boxes[0]
    page, told = shown(name)
    if not page or page != told:
        raise Fail("%s: the tick %r is told %r while the page shows %r" % (GROUP_VOLUME, name, told, page))
    do_action(node, "Toggle")
    deadline = time.time() + TIMEOUT
    while True:
        now, told = shown(name)
        if now == [not page[0]] and told == now:
            break
        if time.time() > deadline:
            raise Fail("%s: the tick %r toggled through the bus shows %r and is told %r" % (GROUP_VOLUME, name, now,
                                                                                          told))
        time.sleep(0.3)
    close_all(app, harness)


# The demo's case-review notice in 消息 > 服务通知: its row and the side window its "查看详情" opens.
NOTICE_TITLE = "案件审核通知"
NOTICE_WINDOW = "审核详情"


def check_notices(app, harness):
    """消息's service notices: each message a list item reading its row, and where the row shows "查看详情", a
    button of that name inside it that pressed through the bus opens the message's page in a side window."""
    close_all(app, harness)
    press_named(app, "消息")
    press_named(app, "服务通知")
    row = wait_node(app, lambda r, n: r == "list item" and NOTICE_TITLE in n, "a notice reading %r" % NOTICE_TITLE)
    details = [node for node, r, nm, acts in walk(row) if nm == "查看详情" and r in BUTTON_ROLES and "Press" in acts]
    if not details:
        raise Fail("the notice %r holds no \"查看详情\" that can be pressed (it holds %r)"
                   % (_safe(lambda: row.name), [(r, nm, acts) for _, r, nm, acts in walk(row)][1:]))
    press(details[0])
    wait_node(app, lambda r, n: n == NOTICE_WINDOW, "the side window %r" % NOTICE_WINDOW)
    close_all(app, harness)


# The news page, opened from 首页's newest titles (a button named by their "详情"), and the two lists it switches
# between.
NEWS = "热门资讯"
NEWS_OPENER = "详情"
NEWS_TABS = ["推荐", "公告"]


def check_news_tabs(app, harness):
    """热门资讯's 推荐 and 公告 are the page tabs of one page tab list, not check boxes: the list shown is the
    selected tab, and 公告 pressed through the bus becomes the selected one."""
    close_all(app, harness)
    press_named(app, "首页")
    press_named(app, NEWS_OPENER)
    strip = wait_node(app, lambda r, n: r == "page tab list", "a page tab list in %s" % NEWS)
    tabs = {n: node for node, r, n, _ in walk(strip)[1:] if r == "page tab"}
    if sorted(tabs) != sorted(NEWS_TABS):
        raise Fail("%s: the page tab list holds %r (it reads %r)"
                   % (NEWS, sorted(tabs), [(r, n) for _, r, n, _ in walk(strip)[1:]]))
    if not has_state(tabs["推荐"], pyatspi.STATE_SELECTED) or has_state(tabs["公告"], pyatspi.STATE_SELECTED):
        raise Fail("%s: 推荐, the list shown, is not the one selected tab" % NEWS)
    press(tabs["公告"])
    deadline = time.time() + TIMEOUT
    while not has_state(tabs["公告"], pyatspi.STATE_SELECTED) or has_state(tabs["推荐"], pyatspi.STATE_SELECTED):
        if time.time() > deadline:
            raise Fail("%s: 公告 pressed through the bus is not the selected tab" % NEWS)
        time.sleep(0.1)
    close_all(app, harness)


def main(argv):
    harness = Harness(argv[1])
    passed, failed = 0, []
    try:
        app = find_app("a11y_harness")
        # The newest notice opens over the window a moment after the start: read, then closed through
        # the bus (the dialog's own close action).
        try:
            wait_name(app, "点击查看详情", timeout=8)
            check_screen(app, harness, "最新公告")
            dialogs = [n for n, r, _, acts in walk(app) if r == "dialog" and "关闭" in acts]
            if not dialogs:
                raise Fail("the notice offers no close action")
            acts = dialogs[0].queryAction()
            acts.doAction([acts.getName(i) for i in range(acts.nActions)].index("关闭"))
            wait_gone(app, dialogs[0])
            passed += 1
        except Fail as e:
            failed.append(str(e))
        for w, h in SIZES:
            if harness.ask("size %d %d" % (w, h)) != "ok":
                raise Fail("resize refused")
            for tab in TABS:
                case = "%s %dx%d" % (tab, w, h)
                try:
                    # The dialogs that open by themselves (the update offer) are closed first: while one is up,
                    # what lies beneath it takes no press and Tab rightly stays in it.
                    close_dialogs(app)
                    # The rail's entry pressed through the bus switches the tab: its page's title shows.
                    press_named(app, tab)
                    check_screen(app, harness, case)
                    # Tab alone reaches the navigation rail from every tab's page.
                    close_dialogs(app)
                    walked = json.loads(harness.ask("tab 150"))
                    if walked["rail"] < 0:
                        raise Fail("%s: Tab never reaches the navigation rail: %s" % (case, walked["path"][-12:]))
                    if tab == "我的":
                        # Every stop says what it is, and Tab leaves the page for the rail again after its
                        # controls, never going round inside it.
                        unnamed = [p for p in walked["path"] if p.endswith(":")]
                        if unnamed:
                            raise Fail("%s: Tab stops without a name: %s" % (case, unnamed[:6]))
                        inside = [i for i, p in enumerate(walked["path"]) if not p.startswith("TabRailItem:")]
                        back = [i for i, p in enumerate(walked["path"]) if p.startswith("TabRailItem:")]
                        if inside and not any(i > inside[0] for i in back):
                            raise Fail("%s: Tab goes round inside the page: %s" % (case, walked["path"][-12:]))
                    passed += 1
                except Fail as e:
                    failed.append(str(e))
            for side in SIDE_WINDOWS:
                case = "我的 > %s %dx%d" % (side, w, h)
                try:
                    press_named(app, "我的")
                    press_named(app, side)
                    close = find_pressable(app, "关闭")
                    check_screen(app, harness, case)
                    # Tab stays inside the side window.
                    walked = json.loads(harness.ask("tab 40"))
                    if walked["left"]:
                        raise Fail("%s: Tab left the side window: %s" % (case, walked["path"]))
                    press(close)
                    wait_gone(app, close)
                    passed += 1
                except Fail as e:
                    failed.append(str(e))
        # The choosers at the large size, where 我的 shows its pages beside the menu.
        if harness.ask("size %d %d" % SIZES[0]) != "ok":
            raise Fail("resize refused")
        for road, name in CHOOSERS:
            try:
                check_chooser(app, harness, road, name)
                passed += 1
            except Fail as e:
                failed.append(str(e))
                _safe(lambda: close_all(app, harness))
        # The cooperation cases last, as they leave the user without an organisation.
        for check in (check_address_book, check_group_volume, check_mediation, check_notices, check_news_tabs,
                      check_cooperation):
            try:
                check(app, harness)
                passed += 1
            except Fail as e:
                failed.append(str(e))
                _safe(lambda: close_all(app, harness))
    except Fail as e:
        failed.append(str(e))
    finally:
        harness.close()
    for f in failed:
        print("FAIL: " + f)
    print("%d passed, %d failed" % (passed, len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
