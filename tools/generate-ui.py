#!/usr/bin/env python3
"""Writes the interface root (screen manager, bindings and every screen) into the start-up scene.

The screens are plain data, laid out at the 1920 x 1080 reference resolution with the colours,
radii and sizes of assets/ui/theme.json referred to by name. Edit this script and run it again
(`python3 tools/generate-ui.py`); assets/scenes/Startup.json is its output, not edited by hand.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
STARTUP = os.path.join(ROOT, "assets", "scenes", "Startup.json")


def c(type_, **fields):
    e = {"type": type_}
    if fields:
        e["fields"] = fields
    return e


def rect(x=0, y=0, w=100, h=100, anchor=(0, 0), pivot=(0, 0), anchor_max=None):
    """A rectangle `w` x `h` whose pivot sits `x`, `y` from the anchor point of its parent. With
    `anchor_max`, the anchors span from `anchor` to it and `w`, `h` are added to that span."""
    return c("RectTransform", anchorMin=list(anchor), anchorMax=list(anchor_max or anchor), pivot=list(pivot),
             position=[x, y], size=[w, h])


# Screens narrower than 5:4 (square and portrait windows) take the placements given by
# `portrait(...)`; wider ones keep their own. Past 16:9 and 9:16 the canvas keeps at least
# 1080 x 1080 reference pixels and grows along the long side, so the landscape placements must
# fit 1610 x 1080 and the portrait ones 1080 x 1288.
PORTRAIT = 1.25
CANVAS_MIN = [1080, 1080]


def portrait(x=None, y=None, w=None, h=None, anchor=None, pivot=None, anchor_max=None):
    """The object's placement below PORTRAIT (an AspectLayout variant), as `rect` takes it:
    only what is given changes (x and y go together, as do w and h)."""
    v = {"belowAspect": PORTRAIT}
    if anchor is not None:
        v["anchorMin"] = list(anchor)
        v["anchorMax"] = list(anchor_max or anchor)
    if pivot is not None:
        v["pivot"] = list(pivot)
    if x is not None or y is not None:
        v["position"] = [x, y]
    if w is not None or h is not None:
        v["size"] = [w, h]
    return c("AspectLayout", variants=[v])


def stretch():
    return c("RectTransform", stretch=True)


def ui(name, place, *comps, children=None, active=None):
    comps = list(comps)
    types = [comp["type"] for comp in comps]
    # Every button clicks audibly; a level card is heard through its list's choice instead.
    if "Button" in types and "SeasonLevelListItem" not in types and "ButtonClickSound" not in types:
        comps.append(c("ButtonClickSound"))
    o = {"name": name, "components": [place, *comps]}
    if active is not None:
        o["active"] = active
    if children:
        o["children"] = children
    return o


def image(color, **kw):
    return c("Image", color=color, **kw)


def icon(name, color="text", **kw):
    return c("Image", icon=name, color=color, raycastTarget=False, **kw)


def text(key=None, literal=None, size="body", font="regular", color="text", align="left", **kw):
    f = {"fontSize": size, "font": font, "color": color, "align": align}
    if key:
        f["key"] = key
    if literal is not None:
        f["text"] = literal
    f.update(kw)
    return c("Text", **f)


def label(name, place, **kw):
    return ui(name, place, text(**kw))


# The main menu ----------------------------------------------------------------------------------
M = "UI/MainMenu"


# Panels lighten clearly under the pointer; the accent buttons keep the toolkit's own tints.
PANEL_TINTS = {"normal": [1, 1, 1, 1], "highlighted": [1.3, 1.3, 1.3, 1], "pressed": [0.8, 0.8, 0.8, 1],
               "selected": [1.15, 1.15, 1.15, 1], "disabled": [0.55, 0.55, 0.55, 0.6]}


def tile(name, glyph, key, x, portrait_x):
    """A square tile under the Play button; in portrait the three share the Play button's width."""
    return ui(name, rect(x, 170, 186, 186),
              image("panelRaised", radius="card", shadowColor="shadow", shadowBlur=18, shadowOffset=[0, 6]),
              c("Button", tints=PANEL_TINTS), portrait(portrait_x, 170, 284, 186),
              children=[ui("Icon", rect(0, 30, 90, 90, anchor=(0.5, 0), pivot=(0.5, 0)), icon(glyph)),
                        label("Label", rect(8, 126, -16, 40, anchor=(0, 0), anchor_max=(1, 0)), key=key,
                              size="caption", font="semibold", color="textMuted", align="center",
                              shrinkToFit=True)])


main_menu = ui("MainMenu", stretch(),
               c("MainMenu", _showOnStart=False, _playBtn=M + "/Buttons/PlayBtn",
                 _achievementsBtn=M + "/Buttons/AchievementsBtn", _settingsBtn=M + "/Buttons/SettingsBtn",
                 _quitBtn=M + "/Buttons/QuitBtn"),
               children=[
                   ui("Shade", stretch(), image([0.05, 0.08, 0.12, 0.55], raycastTarget=False)),
                   # The darker side under the title and the buttons, the whole height; in portrait
                   # the whole screen.
                   ui("Side", rect(0, 0, 900, 0, anchor=(0, 0), anchor_max=(0, 1)),
                      image([0.05, 0.08, 0.12, 0.45], raycastTarget=False),
                      portrait(0, 0, 0, 0, anchor=(0, 0), anchor_max=(1, 1))),
                   # In portrait a column 900 wide round the middle of the screen.
                   ui("TitleIcon", rect(132, 112, 160, 160), icon("directions_bus", "accent"),
                      portrait(-450, -520, anchor=(0.5, 0.5), pivot=(0, 0))),
                   ui("Title", rect(300, 96, 560, 190),
                      text(literal="Busbay", size="display", font="bold"),
                      portrait(-282, -536, anchor=(0.5, 0.5))),
                   ui("Tagline", rect(140, 290, 720, 60),
                      text(key="ui.tagline", size=36, color="textMuted", shrinkToFit=True),
                      portrait(-450, -342, 900, 60, anchor=(0.5, 0.5))),
                   ui("Buttons", rect(140, 410, 590, 440), portrait(-450, -222, 900, 440, anchor=(0.5, 0.5)),
                      children=[
                       ui("PlayBtn", rect(0, 0, 590, 130),
                          image("accent", radius="button", shadowColor="shadow", shadowBlur=22,
                                shadowOffset=[0, 8]),
                          c("Button", firstSelected=True), portrait(w=900, h=130),
                          children=[ui("Icon", rect(44, 25, 80, 80), icon("play_arrow", "onAccent")),
                                    label("Label", rect(144, 0, 400, 130), key="ui.play", size=56,
                                          font="bold", color="onAccent")]),
                       tile("AchievementsBtn", "star", "ui.achievements", 0, 0),
                       tile("SettingsBtn", "settings", "ui.settings", 202, 308),
                       tile("QuitBtn", "exit_to_app", "ui.quit", 404, 616),
                       # A small one: the cross-promotion popup (UIManager::ShowAdsPopup).
                       ui("MoreGamesBtn", rect(0, 380, 280, 60), image("panelRaised", radius="pill"),
                          c("Button", tints=PANEL_TINTS), c("AdsPopupButton"),
                          children=[ui("Icon", rect(20, 0, 40, 40, anchor=(0, 0.5), pivot=(0, 0.5)),
                                       icon("apps", "textMuted")),
                                    label("Label", rect(70, 0, 190, 60, anchor=(0, 0.5), pivot=(0, 0.5)),
                                          key="ui.moreGames", size="caption", font="semibold", color="textMuted",
                                          shrinkToFit=True)]),
                   ]),
                   # Clear of the side (900 wide) down to a 1610-wide screen.
                   ui("Hint", rect(-60, -40, 640, 40, anchor=(1, 1), pivot=(1, 1)),
                      text(key="ui.hint", size="caption", color="textMuted", align="right", shrinkToFit=True),
                      portrait(450, -40, 900, 40, anchor=(0.5, 1))),
               ])

# The preparation screen ---------------------------------------------------------------------------
P = "UI/PreparationScreen"


def round_btn(name, place, glyph, **button):
    return ui(name, place, image("panelRaised", radius="pill"), c("Button", tints=PANEL_TINTS, **button),
              children=[ui("Icon", rect(0, 0, 64, 64, anchor=(0.5, 0.5), pivot=(0.5, 0.5)), icon(glyph))])


def switcher(kind, path, w, h, name_size):
    """Name and position of the current item between the previous and next arrows."""
    return [c(kind, _nameText=path + "/Name", _currentIndexText=path + "/Index/Text", _prevBtn=path + "/PrevBtn",
              _nextBtn=path + "/NextBtn")], [
        round_btn("PrevBtn", rect(16, 0, 88, 88, anchor=(0, 0.5), pivot=(0, 0.5)), "chevron_left"),
        ui("Index", rect(120, 0, 56, 56, anchor=(0, 0.5), pivot=(0, 0.5)), image("line", radius="pill"),
           children=[label("Text", stretch(), size="caption", font="bold", align="center")]),
        label("Name", rect(186, 0, w - 186 - 120, h, anchor=(0, 0.5), pivot=(0, 0.5)), size=name_size,
              font="semibold", align="center", shrinkToFit=True),
        round_btn("NextBtn", rect(-16, 0, 88, 88, anchor=(1, 0.5), pivot=(1, 0.5)), "chevron_right"),
    ]


# Three stars as a level card has them, smaller: the slots, and the stars won over them.
daily_stars = [ui(f"Slot{i}", rect(i * 29, 0, 26, 26), icon("star_border", [0.33, 0.45, 0.57, 1])) for i in range(3)]
daily_stars += [ui(f"Star{i}", rect(i * 29, 0, 26, 26), icon("star", "accent")) for i in range(3)]
for o in daily_stars[3:]:
    o["components"][1]["enabled"] = False

season_comps, season_children = switcher("SeasonSwitcher", P + "/SeasonSwitcher", 860, 120, 40)
bus_comps, bus_children = switcher("BusSwitcher", P + "/BusPanel/BusSwitcher", 520, 120, 36)


def centred_block(y):
    """In portrait the season, progress and level list sit round the middle of the screen, `y`
    being where their top is on the shortest portrait screen (1288 high)."""
    return portrait(0, y - 644, anchor=(0.5, 0.5))

preparation = ui("PreparationScreen", stretch(),
                 c("PreparationScreen", _showOnStart=False, _busSwitcher=P + "/BusPanel/BusSwitcher",
                   _busPreview=P + "/BusPanel/Preview", _levelList=P + "/SeasonLevelList",
                   _seasonSwitcher=P + "/SeasonSwitcher", _seasonProgressIndicator=P + "/Progress/Fill",
                   _progressText=P + "/ProgressText", _finishedText=P + "/FinishedText",
                   _menuBtn=P + "/MenuBtn", _playBtn=P + "/PlayBtn", _watchBtn=P + "/WatchBtn"),
                 children=[
                     ui("Shade", stretch(), image([0.05, 0.08, 0.12, 0.72], raycastTarget=False)),
                     round_btn("MenuBtn", rect(64, 52, 104, 104), "arrow_back", back=True),
                     ui("Heading", rect(200, 52, 1000, 104), text(key="ui.chooseLevel", size=56, font="bold",
                                                                  shrinkToFit=True),
                        # Narrower in portrait, where the Daily button stands at its right.
                        portrait(w=590, h=104)),
                     ui("SeasonSwitcher", rect(0, 190, 860, 120, anchor=(0.5, 0), pivot=(0.5, 0)),
                        image("panel", radius="pill"), *season_comps, centred_block(190),
                        children=season_children),
                     # Today's lot: beside the season switcher; in portrait, top right by the heading.
                     # Its stars and best time under the word, as a level card shows them.
                     ui("DailyBtn", rect(454, 190, 240, 120, anchor=(0.5, 0), pivot=(0, 0)),
                        image("panel", radius="card"), c("Button", tints=PANEL_TINTS),
                        c("DailyLotButton", _button=P + "/DailyBtn",
                          _stars=[P + "/DailyBtn/Stars/Star0", P + "/DailyBtn/Stars/Star1",
                                  P + "/DailyBtn/Stars/Star2"], _timeText=P + "/DailyBtn/Time"),
                        portrait(-48, 52, 220, 104, anchor=(1, 0), pivot=(1, 0)),
                        children=[ui("Icon", rect(22, -23, 44, 44, anchor=(0, 0.5), pivot=(0, 0.5)), icon("today")),
                                  label("Label", rect(74, -23, -90, 48, anchor=(0, 0.5), anchor_max=(1, 0.5),
                                                      pivot=(0, 0.5)),
                                        key="ui.daily", size=32, font="semibold", shrinkToFit=True),
                                  ui("Stars", rect(20, 23, 84, 26, anchor=(0, 0.5), pivot=(0, 0.5)),
                                     children=daily_stars),
                                  ui("TimeIcon", rect(-88, 23, 24, 24, anchor=(1, 0.5), pivot=(1, 0.5)),
                                     icon("timer", "textMuted")),
                                  label("Time", rect(-18, 23, 66, 36, anchor=(1, 0.5), pivot=(1, 0.5)),
                                        literal="--/--", size=26, font="semibold", align="right",
                                        shrinkToFit=True)]),
                     ui("Progress", rect(0, 338, 860, 18, anchor=(0.5, 0), pivot=(0.5, 0)),
                        image("line", radius="pill", raycastTarget=False), centred_block(338),
                        children=[ui("Fill", stretch(), image("accent", radius="pill", fillAmount=0,
                                                              raycastTarget=False))]),
                     ui("ProgressText", rect(0, 366, 1200, 44, anchor=(0.5, 0), pivot=(0.5, 0)),
                        text(key="ui.seasonProgress", size="caption", color="textMuted", align="center",
                             shrinkToFit=True),
                        portrait(0, 366 - 644, 1000, 44, anchor=(0.5, 0.5))),
                     ui("FinishedText", rect(0, 366, 1200, 44, anchor=(0.5, 0), pivot=(0.5, 0)),
                        text(key="ui.seasonFinished", size="caption", font="semibold", color="good",
                             align="center", shrinkToFit=True),
                        portrait(0, 366 - 644, 1000, 44, anchor=(0.5, 0.5))),
                     ui("SeasonLevelList", rect(0, 440, 1500, 340, anchor=(0.5, 0), pivot=(0.5, 0)),
                        c("HorizontalLayoutGroup", spacing="s", justify="center", align="center"),
                        c("SeasonLevelList", _itemTemplate="templates/ui/LevelListItem",
                          _itemParent=P + "/SeasonLevelList"),
                        c("ButtonClickSound"),
                        portrait(0, 440 - 644, 1000, 340, anchor=(0.5, 0.5))),
                     # Side by side, the bus panel as wide as the Play button leaves it (down to a
                     # 1610-wide screen); in portrait the Play button under the bus panel, both the
                     # column's width.
                     ui("BusPanel",
                        rect(80, -56, -80 - 40 - 440 - 80, 220, anchor=(0, 1), anchor_max=(1, 1), pivot=(0, 1)),
                        image("panel", radius="card", shadowColor="shadow", shadowBlur=18, shadowOffset=[0, 6]),
                        portrait(0, -230, 1000, 220, anchor=(0.5, 1), anchor_max=(0.5, 1), pivot=(0.5, 1)),
                        children=[
                            ui("Preview", rect(24, 0, 380, 101, anchor=(0, 0.5), pivot=(0, 0.5)),
                               image("text", raycastTarget=False)),
                            ui("BusSwitcher", rect(-20, 0, 520, 120, anchor=(1, 0.5), pivot=(1, 0.5)),
                               *bus_comps, children=bus_children),
                        ]),
                     # Above Play, shown while the chosen level and bus have a kept replay; in
                     # portrait in the gap between the level list and the bus panel.
                     ui("WatchBtn", rect(-80, -222, 440, 80, anchor=(1, 1), pivot=(1, 1)),
                        image("panelRaised", radius="button", shadowColor="shadow", shadowBlur=14,
                              shadowOffset=[0, 5]),
                        c("Button", tints=PANEL_TINTS),
                        portrait(0, -454, 440, 52, anchor=(0.5, 1), pivot=(0.5, 1)),
                        active=False,
                        children=[ui("Icon", rect(28, 0, 44, 44, anchor=(0, 0.5), pivot=(0, 0.5)), icon("replay")),
                                  label("Label", rect(84, 0, 332, 0, anchor=(0, 0), anchor_max=(0, 1), pivot=(0, 0.5)),
                                        key="ui.watchBestRun", size="body", font="semibold", shrinkToFit=True)]),
                     ui("PlayBtn", rect(-80, -56, 440, 150, anchor=(1, 1), pivot=(1, 1)),
                        image("accent", radius="button", shadowColor="shadow", shadowBlur=22, shadowOffset=[0, 8]),
                        c("Button", firstSelected=True),
                        portrait(0, -48, 1000, 140, anchor=(0.5, 1), pivot=(0.5, 1)),
                        children=[ui("Icon", rect(-116, 0, 84, 84, anchor=(0.5, 0.5), pivot=(0, 0.5)),
                                     icon("play_arrow", "onAccent")),
                                  label("Label",
                                        rect(-16, 0, 160, 0, anchor=(0.5, 0), anchor_max=(0.5, 1), pivot=(0, 0.5)),
                                        key="ui.play", size=56, font="bold", color="onAccent")]),
                 ])

# One level's card in the list, copied for every level of the season.
star_slots = []
for i in range(3):
    star_slots.append(ui(f"Slot{i}", rect(i * 55, 0, 48, 48), icon("star_border", [0.33, 0.45, 0.57, 1])))
for i in range(3):
    star_slots.append(ui(f"Star{i}", rect(i * 55, 0, 48, 48), icon("star", "accent"), active=None))
for o in star_slots[3:]:
    o["components"][1]["enabled"] = False
level_item = {"object": ui("LevelListItem", c("RectTransform", size=[186, 320]),
                           image("panelRaised", radius="card", shadowColor="shadow", shadowBlur=16,
                                 shadowOffset=[0, 6]),
                           c("Button", tints=PANEL_TINTS),
                           c("SeasonLevelListItem", _nameText="Name",
                             _stars=["Stars/Star0", "Stars/Star1", "Stars/Star2"], _timeText="Time",
                             _parText="Par", _selectFrame="SelectFrame"),
                           children=[
                               label("Name", rect(14, 18, 158, 104), size=30, font="semibold", valign="top",
                                     wrap=True, shrinkToFit=True),
                               ui("Stars", rect(14, 134, 158, 48), children=star_slots),
                               # The autopilot's winning time, the time to beat.
                               label("Par", rect(14, 196, 158, 32), literal="", size=22, color="textMuted"),
                               ui("TimeIcon", rect(14, 250, 40, 40), icon("timer", "textMuted")),
                               label("Time", rect(60, 242, 116, 56), literal="--/--", size=30, font="semibold"),
                               ui("SelectFrame", stretch(),
                                  {"type": "Image", "enabled": False,
                                   "fields": {"color": [0, 0, 0, 0], "outlineColor": "accent", "outlineWidth": 6,
                                              "radius": "card", "raycastTarget": False}}),
                           ])}
with open(os.path.join(ROOT, "assets", "templates", "ui", "LevelListItem.json"), "w") as f:
    json.dump(level_item, f, indent=1)
    f.write("\n")

# The achievements screen, and one achievement's row in its list ----------------------------------
A = "UI/AchievementsScreen"
achievements_screen = ui("AchievementsScreen", stretch(),
                         c("AchievementsScreen", _showOnStart=False, _backBtn=A + "/BackBtn",
                           _indicatorTemplate="templates/ui/AchievementItem", _indicatorParent=A + "/Scroll/List"),
                         children=[
                             ui("Shade", stretch(), image([0.05, 0.08, 0.12, 0.72], raycastTarget=False)),
                             round_btn("BackBtn", rect(64, 52, 104, 104), "arrow_back", back=True, firstSelected=True),
                             ui("Heading", rect(200, 52, 1000, 104),
                                text(key="ui.achievementsTitle", size=56, font="bold", shrinkToFit=True),
                                portrait(w=820, h=104)),
                             # Down to 40 from the bottom whatever the height; in portrait the
                             # column's width.
                             ui("Scroll", rect(0, 190, 1440, -230, anchor=(0.5, 0), anchor_max=(0.5, 1),
                                               pivot=(0.5, 0)),
                                c("ScrollView"), portrait(w=1000, h=-230),
                                children=[ui("List",
                                             rect(0, 0, 0, 850, anchor=(0, 0), anchor_max=(1, 0), pivot=(0.5, 0)),
                                             c("VerticalLayoutGroup", spacing="s", padding=[20, 8, 20, 24],
                                               expand=True, fit=True))]),
                         ])

achievement_item = {"object": ui("AchievementItem", c("RectTransform", size=[1400, 132]),
                                 image("panelRaised", radius="card", shadowColor="shadow", shadowBlur=12,
                                       shadowOffset=[0, 4]),
                                 c("Button", tints=PANEL_TINTS),
                                 c("AchievementIndicator", _nameText="Name", _icon="Badge/Icon", _iconBadge="Badge",
                                   _progressText="ProgressText", _achievedText="AchievedText",
                                   _progressFiller="Bar/Fill", _normalFillerColor="accent",
                                   _achievedFillerColor="good"),
                                 children=[
                                     ui("Badge", rect(28, 0, 92, 92, anchor=(0, 0.5), pivot=(0, 0.5)),
                                        image("accent", radius="pill", raycastTarget=False),
                                        children=[ui("Icon", rect(0, 0, 58, 58, anchor=(0.5, 0.5), pivot=(0.5, 0.5)),
                                                     icon("emoji_events", "onAccent"))]),
                                     # From the badge to the progress text, whatever the row's width;
                                     # a long name takes two lines in a narrow row.
                                     label("Name", rect(148, 8, -148 - 280, 80, anchor=(0, 0), anchor_max=(1, 0)),
                                           size=34, font="semibold", valign="bottom", wrap=True, shrinkToFit=True),
                                     ui("Bar", rect(148, 98, -148 - 280, 16, anchor=(0, 0), anchor_max=(1, 0)),
                                        image("line", radius="pill", raycastTarget=False),
                                        children=[ui("Fill", stretch(), image("accent", radius="pill", fillAmount=0,
                                                                              raycastTarget=False))]),
                                     label("ProgressText", rect(-36, 0, 220, 60, anchor=(1, 0.5), pivot=(1, 0.5)),
                                           key="ui.achievementInProgress", size="caption", color="textMuted",
                                           align="right"),
                                     ui("AchievedText", rect(-36, 0, 220, 60, anchor=(1, 0.5), pivot=(1, 0.5)),
                                        children=[ui("Icon", rect(40, 0, 40, 40, anchor=(0, 0.5), pivot=(0, 0.5)),
                                                     icon("check", "good")),
                                                  label("Label", rect(88, 0, 132, 60, anchor=(0, 0.5), pivot=(0, 0.5)),
                                                        key="ui.achievementDone", size="caption", font="semibold",
                                                        color="good", shrinkToFit=True)]),
                                 ])}
with open(os.path.join(ROOT, "assets", "templates", "ui", "AchievementItem.json"), "w") as f:
    json.dump(achievement_item, f, indent=1)
    f.write("\n")

# The notice of an achievement earned: slides in at the top over every screen, takes no input.
N = "UI/AchievementToast"
achievement_toast = ui("AchievementToast", stretch(),
                       c("AchievementToast", _panel=N + "/Panel", _icon=N + "/Panel/Badge/Icon",
                         _iconBadge=N + "/Panel/Badge", _text=N + "/Panel/Text", _showSeconds=3, _slideSeconds=0.3),
                       children=[
                           # Its position is the notice's own (it slides); in portrait only its width changes.
                           ui("Panel", rect(0, 28, 1040, 116, anchor=(0.5, 0), pivot=(0.5, 0)),
                              image("panelRaised", radius="card", outlineColor="accent", outlineWidth=3,
                                    shadowColor="shadow", shadowBlur=22, shadowOffset=[0, 8], raycastTarget=False),
                              portrait(w=1000, h=116),
                              children=[
                                  ui("Badge", rect(22, 0, 76, 76, anchor=(0, 0.5), pivot=(0, 0.5)),
                                     image("accent", radius="pill", raycastTarget=False),
                                     children=[ui("Icon", rect(0, 0, 48, 48, anchor=(0.5, 0.5), pivot=(0.5, 0.5)),
                                                  icon("emoji_events", "onAccent"))]),
                                  label("Text", rect(118, 0, -144, 116, anchor=(0, 0.5), anchor_max=(1, 0.5),
                                                     pivot=(0, 0.5)), size="body",
                                        font="semibold", wrap=True, shrinkToFit=True),
                              ]),
                       ])


def with_data_notices(toast):
    """The same notice tells the player about their data (a record that could not be written, a
    file that could not be read), in turn with the achievements, with a warning icon and longer."""
    fields = next(comp for comp in toast["components"] if comp["type"] == "AchievementToast")["fields"]
    fields.update(_noticeIcon={"glyph": "warning", "badge": "bad"}, _noticeSeconds=6)
    return toast


achievement_toast = with_data_notices(achievement_toast)


# The popups over the menus ------------------------------------------------------------------------
# Each is a centred panel narrower than the narrowest screen the canvas gives (about 1080
# reference pixels across in portrait), over a scrim that takes the pointer from what lies under
# it; a modal group keeps keys and the pad inside the popup.


def popup_panel(w, h, children):
    return ui("Panel", rect(0, 0, w, h, anchor=(0.5, 0.5), pivot=(0.5, 0.5)),
              image("panel", radius="card", shadowColor="shadow", shadowBlur=30, shadowOffset=[0, 10],
                    raycastTarget=True),
              children=children)


def text_btn(name, place, key, accent, **button):
    fill, ink = ("accent", "onAccent") if accent else ("panelRaised", "text")
    return ui(name, place, image(fill, radius="button", shadowColor="shadow", shadowBlur=14, shadowOffset=[0, 5]),
              c("Button", **({} if accent else {"tints": PANEL_TINTS}), **button),
              children=[label("Label", stretch(), key=key, size="button", font="bold", color=ink, align="center",
                              shrinkToFit=True)])


def volume_row(name, y, glyph, key, **slider):
    return [
        ui(name + "Icon", rect(56, y + 10, 56, 56), icon(glyph, "textMuted")),
        label(name + "Label", rect(132, y, 220, 76), key=key, size="body", font="semibold", shrinkToFit=True),
        ui(name + "Slider", rect(360, y + 8, 380, 60), c("Slider", step=0.1, wheelStep=0.05, **slider)),
        label(name + "Value", rect(756, y, 128, 76), literal="", size="caption", font="semibold", color="textMuted",
              align="right"),
    ]


def ghost_row(y):
    """The ghost of the best run, on or off: a switch in the volumes' column, its word inside."""
    return [
        ui("GhostIcon", rect(56, y + 10, 56, 56), icon("directions_bus", "textMuted")),
        label("GhostLabel", rect(132, y, 220, 76), key="ui.ghost", size="body", font="semibold", shrinkToFit=True),
        ui("GhostToggle", rect(360, y + 6, 160, 64), image("accent", radius="pill"), c("Button", tints=PANEL_TINTS),
           c("GhostToggle", _stateText=S + "/Panel/GhostToggle/Label", _track=S + "/Panel/GhostToggle"),
           children=[label("Label", stretch(), key="ui.on", size="caption", font="bold", color="onAccent",
                           align="center", shrinkToFit=True)]),
        label("GhostHint", rect(540, y, 344, 76), key="ui.ghostHint", size="caption", color="textMuted",
              shrinkToFit=True),
    ]


S = "UI/SettingsPopup"
settings_popup = ui("SettingsPopup", stretch(),
                    c("CanvasGroup", modal=True),
                    c("SettingsPopup", _showOnStart=False, _backBtn=S + "/Panel/BackBtn",
                      _musicSlider=S + "/Panel/MusicSlider", _soundsSlider=S + "/Panel/SoundsSlider",
                      _musicValueText=S + "/Panel/MusicValue", _soundsValueText=S + "/Panel/SoundsValue"),
                    children=[
                        ui("Scrim", stretch(), image("scrim", raycastTarget=True)),
                        popup_panel(940, 720, [
                            label("Title", rect(56, 40, 640, 100), key="ui.settings", size=64, font="bold",
                                  shrinkToFit=True),
                            round_btn("BackBtn", rect(-40, 40, 104, 104, anchor=(1, 0), pivot=(1, 0)), "arrow_back",
                                      back=True),
                            # The first volume is where keys and the pad land in the popup.
                            *volume_row("Music", 180, "music_note", "ui.music", firstSelected=True),
                            *volume_row("Sounds", 290, "volume_up", "ui.sounds"),
                            *ghost_row(400),
                            ui("Divider", rect(56, 510, 828, 3), image("line", raycastTarget=False)),
                            ui("PrivacyPolicyBtn", rect(56, 540, 300, 72),
                               image("panelRaised", radius="pill"), c("Button", tints=PANEL_TINTS),
                               c("Hyperlink", _id="PrivacyPolicy"),
                               children=[label("Label", stretch(), key="ui.privacyPolicy", size="caption",
                                               font="semibold", color="accent", align="center", shrinkToFit=True)]),
                            ui("TermsOfUseBtn", rect(376, 540, 300, 72),
                               image("panelRaised", radius="pill"), c("Button", tints=PANEL_TINTS),
                               c("Hyperlink", _id="TermsOfUse"),
                               children=[label("Label", stretch(), key="ui.termsOfUse", size="caption",
                                               font="semibold", color="accent", align="center", shrinkToFit=True)]),
                            label("Name", rect(-158, 540, 160, 72, anchor=(1, 0), pivot=(1, 0)), literal="Busbay",
                                  size="caption", color="textMuted", align="right"),
                            ui("Version", rect(-56, 540, 92, 72, anchor=(1, 0), pivot=(1, 0)),
                               text(literal="", size="caption", color="textMuted", align="left"),
                               c("BuildVersionText")),
                            # Keys are a desktop matter: phones and tablets don't show the hint.
                            ui("Hint", rect(56, -34, 828, 50, anchor=(0, 1), pivot=(0, 1)),
                               text(key="ui.settingsHint", size="caption", color="textMuted", shrinkToFit=True),
                               c("PlatformSpecificObject", _specification=["Windows", "Mac", "WebDesktop"])),
                        ]),
                    ])

Q = "UI/QuitPopup"
quit_popup = ui("QuitPopup", stretch(),
                c("CanvasGroup", modal=True),
                c("QuitPopup", _showOnStart=False, _appearanceSpeed=4, _yesBtn=Q + "/Panel/YesBtn",
                  _noBtn=Q + "/Panel/NoBtn"),
                children=[
                    ui("Scrim", stretch(), image("scrim", raycastTarget=True)),
                    popup_panel(760, 400, [
                        label("Title", rect(0, 48, 680, 90, anchor=(0.5, 0), pivot=(0.5, 0)), key="ui.quitTitle",
                              size=60, font="bold", align="center", shrinkToFit=True),
                        label("Text", rect(0, 146, 680, 50, anchor=(0.5, 0), pivot=(0.5, 0)), key="ui.quitText",
                              size="body", color="textMuted", align="center", shrinkToFit=True),
                        # Keys land on "stay": two presses of Enter never end the game by mistake.
                        text_btn("NoBtn", rect(56, -48, 300, 110, anchor=(0, 1), pivot=(0, 1)), "ui.stay", False,
                                 back=True, firstSelected=True),
                        text_btn("YesBtn", rect(-56, -48, 300, 110, anchor=(1, 1), pivot=(1, 1)), "ui.quit", True),
                    ]),
                ])

I = "UI/InternetPopup"
internet_popup = ui("InternetPopup", stretch(),
                    c("CanvasGroup", modal=True),
                    c("InternetPopup", _showOnStart=False, _appearanceSpeed=2, _closeBtn=I + "/Panel/CloseBtn"),
                    children=[
                        ui("Scrim", stretch(), image("scrim", raycastTarget=True)),
                        popup_panel(860, 470, [
                            ui("Icon", rect(0, 40, 110, 110, anchor=(0.5, 0), pivot=(0.5, 0)), icon("wifi_off", "bad")),
                            label("Title", rect(0, 160, 780, 80, anchor=(0.5, 0), pivot=(0.5, 0)),
                                  key="ui.noInternetTitle", size="heading", font="bold", align="center",
                                  shrinkToFit=True),
                            label("Text", rect(0, 240, 760, 80, anchor=(0.5, 0), pivot=(0.5, 0)),
                                  key="ui.noInternetText", size="caption", color="textMuted", align="center",
                                  wrap=True, shrinkToFit=True),
                            text_btn("CloseBtn", rect(0, -40, 300, 100, anchor=(0.5, 1), pivot=(0.5, 1)), "ui.ok", True,
                                     back=True, firstSelected=True),
                        ]),
                    ])

# The in-level HUD's touch controls -----------------------------------------------------------------
MU = "UI/Overlay/MobileUI"

# The thumbs' buttons: a dark glass at rest, lit with an accent ring while a finger holds them.
HOLD_NORMAL = {"color": [0.11, 0.18, 0.25, 0.75]}
HOLD_PRESSED = {"color": [0.2, 0.32, 0.44, 0.92], "outlineColor": "accent", "outlineWidth": 6}


def hold_btn(name, place, glyph, radius, glyph_color="text", glyph_size=96):
    return ui(name, place, image(HOLD_NORMAL["color"], radius=radius),
              c("PressableBtn", _normalSprite=HOLD_NORMAL, _pressedSprite=HOLD_PRESSED, _image=MU + "/" + name),
              children=[ui("Icon", rect(0, 0, glyph_size, glyph_size, anchor=(0.5, 0.5), pivot=(0.5, 0.5)),
                           icon(glyph, glyph_color))])


# The bottom touch controls stand above the ad banner's strip (90 reference pixels at the bottom
# centre, 728 wide), which on a narrow canvas reaches under the thumbs' corners.
HOLD_Y = -(90 + 64)


def mobile_ui():
    """The touch controls: steering for the left thumb in the bottom-left corner, the pedals for
    the right one in the bottom-right (shown only in touch mode), and the HUD's camera and pause
    buttons in the top-right corner (always, for the mouse too). The middle, where the bus
    stands, stays free."""
    bottom_left, bottom_right, top_right = dict(anchor=(0, 1), pivot=(0, 1)), dict(anchor=(1, 1), pivot=(1, 1)), \
        dict(anchor=(1, 0), pivot=(1, 0))
    return ui("MobileUI", stretch(),
              c("MobileUI", _throttleBtn=MU + "/ThrottleBtn", _brakeBtn=MU + "/BrakeBtn", _leftBtn=MU + "/LeftBtn",
                _rightBtn=MU + "/RightBtn", _cameraSwitchBtn=MU + "/CameraSwitchBtn", _pauseBtn=MU + "/PauseBtn"),
              children=[
                  hold_btn("LeftBtn", rect(40, HOLD_Y, 168, 168, **bottom_left), "chevron_left", "pill"),
                  hold_btn("RightBtn", rect(236, HOLD_Y, 168, 168, **bottom_left), "chevron_right", "pill"),
                  hold_btn("BrakeBtn", rect(-218, HOLD_Y, 150, 160, **bottom_right), "expand_more", "button",
                           glyph_size=90),
                  hold_btn("ThrottleBtn", rect(-40, HOLD_Y, 150, 200, **bottom_right), "expand_less", "button",
                           glyph_color="good", glyph_size=90),
                  # Not reached by arrow keys or the pad: those drive the bus, and Escape pauses.
                  round_btn("CameraSwitchBtn", rect(-160, 36, 96, 96, **top_right), "videocam", navigation=False),
                  round_btn("PauseBtn", rect(-40, 36, 96, 96, **top_right), "pause", navigation=False),
              ])


# The in-level HUD and its popups --------------------------------------------------------------------
# The middle stays free for the lot: stars and time top-left, the parking bar top-centre (only
# while the countdown runs), the top view on the right below the top-right corner, which is kept
# (about 260 x 140) for the touch controls' pause and camera buttons. Everything holds on a
# 1080-wide portrait canvas (720 x 1280) as well as on 1920 x 1080.
O = "UI/Overlay"


def icon_text_btn(name, place, glyph, key, accent=False, **button):
    """A big button with an icon and a word; the accent one is the screen's primary action."""
    w, h = place["fields"]["size"]
    fg = "onAccent" if accent else "text"
    return ui(name, place,
              image("accent" if accent else "panelRaised", radius="button", shadowColor="shadow", shadowBlur=18,
                    shadowOffset=[0, 6]),
              c("Button", **({} if accent else {"tints": PANEL_TINTS}), **button),
              children=[ui("Icon", rect(36, 0, 64, 64, anchor=(0, 0.5), pivot=(0, 0.5)), icon(glyph, fg)),
                        label("Label", rect(112, 0, w - 136, h, anchor=(0, 0.5), pivot=(0, 0.5)), key=key, size=40,
                              font="bold", color=fg, shrinkToFit=True)])


def stars_row(prefix, size, gap):
    """Three empty star slots with the won stars drawn over them (the stars are the images the
    screen enables); returns the row's children and the paths of the three stars."""
    children = [ui(f"Slot{i}", rect(i * (size + gap), 0, size, size), icon("star_border", [0.33, 0.45, 0.57, 1]))
                for i in range(3)]
    children += [ui(f"Star{i}", rect(i * (size + gap), 0, size, size), icon("star", "accent")) for i in range(3)]
    return children, [f"{prefix}/Star{i}" for i in range(3)]


def dialog(name, comp, w, h, children):
    """A popup of the HUD over the blurred level: a shade that takes the pointer, and a card."""
    return ui(name, stretch(), comp, children=[
        ui("Shade", stretch(), image([0.05, 0.08, 0.12, 0.45], raycastTarget=True)),
        ui("Card", rect(0, 0, w, h, anchor=(0.5, 0.5), pivot=(0.5, 0.5)),
           image("panel", radius="card", shadowColor="shadow", shadowBlur=30, shadowOffset=[0, 10],
                 raycastTarget=False),
           children=children),
    ])


W = O + "/WinScreen/Card"
win_stars, win_star_paths = stars_row(W + "/Stars", 150, 30)
win_screen = dialog("WinScreen",
                    c("WinScreen", _menuBtn=W + "/Buttons/MenuBtn", _restartBtn=W + "/Buttons/RestartBtn",
                      _nextLvlBtn=W + "/Buttons/NextLvlBtn", _stars=win_star_paths, _timeText=W + "/Time/Text",
                      _newBestText=W + "/NewBest"),
                    900, 760, [
                        label("Title", rect(0, 40, 820, 110, anchor=(0.5, 0), pivot=(0.5, 0)), key="ui.parked",
                              size="title", font="bold", align="center", shrinkToFit=True),
                        ui("Stars", rect(0, 180, 510, 150, anchor=(0.5, 0), pivot=(0.5, 0)), children=win_stars),
                        ui("Time", rect(0, 360, 300, 80, anchor=(0.5, 0), pivot=(0.5, 0)), children=[
                            ui("Icon", rect(0, 0, 60, 60, anchor=(0, 0.5), pivot=(0, 0.5)), icon("timer", "textMuted")),
                            label("Text", rect(76, 0, 224, 80, anchor=(0, 0.5), pivot=(0, 0.5)), literal="00:00",
                                  size=60, font="bold")]),
                        ui("NewBest", rect(0, 466, 300, 56, anchor=(0.5, 0), pivot=(0.5, 0)),
                           image("good", radius="pill", raycastTarget=False),
                           children=[label("Label", stretch(), key="ui.newBest", size="caption", font="bold",
                                           color="onAccent", align="center", shrinkToFit=True)]),
                        ui("Buttons", rect(0, -40, 700, 120, anchor=(0.5, 1), pivot=(0.5, 1)), children=[
                            round_btn("MenuBtn", rect(0, 0, 120, 120), "home"),
                            round_btn("RestartBtn", rect(150, 0, 120, 120), "replay"),
                            icon_text_btn("NextLvlBtn", rect(300, 0, 400, 120), "skip_next", "ui.next", accent=True,
                                     firstSelected=True),
                        ]),
                    ])
for star in win_stars[3:]:
    star["components"][1]["enabled"] = False

LS = O + "/LooseScreen/Card"
loose_screen = dialog("LooseScreen",
                      c("LooseScreen", _menuBtn=LS + "/Buttons/MenuBtn", _restartBtn=LS + "/Buttons/RestartBtn"),
                      900, 560, [
                          ui("Icon", rect(0, 40, 120, 120, anchor=(0.5, 0), pivot=(0.5, 0)), icon("warning", "bad")),
                          label("Title", rect(0, 170, 820, 100, anchor=(0.5, 0), pivot=(0.5, 0)), key="ui.lost",
                                size="title", font="bold", align="center", shrinkToFit=True),
                          label("Hint", rect(0, 280, 820, 60, anchor=(0.5, 0), pivot=(0.5, 0)), key="ui.lostHint",
                                size="body", color="textMuted", align="center", shrinkToFit=True),
                          ui("Buttons", rect(0, -40, 570, 120, anchor=(0.5, 1), pivot=(0.5, 1)), children=[
                              round_btn("MenuBtn", rect(0, 0, 120, 120), "home"),
                              icon_text_btn("RestartBtn", rect(150, 0, 420, 120), "replay", "ui.restart", accent=True,
                                       firstSelected=True),
                          ]),
                      ])

PS = O + "/PauseScreen/Card"
pause_screen = dialog("PauseScreen",
                      c("PauseScreen", _menuBtn=PS + "/Buttons/MenuBtn", _restartBtn=PS + "/Buttons/RestartBtn",
                        _continueBtn=PS + "/Buttons/ContinueBtn"),
                      700, 760, [
                          ui("Icon", rect(0, 40, 110, 110, anchor=(0.5, 0), pivot=(0.5, 0)), icon("pause", "accent")),
                          label("Title", rect(0, 150, 620, 100, anchor=(0.5, 0), pivot=(0.5, 0)), key="ui.paused",
                                size="title", font="bold", align="center", shrinkToFit=True),
                          ui("Buttons", rect(0, -40, 560, 380, anchor=(0.5, 1), pivot=(0.5, 1)), children=[
                              icon_text_btn("ContinueBtn", rect(0, 0, 560, 120), "play_arrow", "ui.continue", accent=True,
                                       firstSelected=True),
                              icon_text_btn("RestartBtn", rect(0, 130, 560, 120), "replay", "ui.restart"),
                              icon_text_btn("MenuBtn", rect(0, 260, 560, 120), "home", "ui.menu"),
                          ]),
                      ])

def hud_pill(name, badge_colour, glyph, text, *extra, active=None):
    """A pill under the stars and time: a round badge with an icon, and a line of text."""
    return ui(name, rect(40, 204, 270, 64), *extra, active=active,
              children=[ui("Panel", stretch(),
                           image("panel", radius="pill", shadowColor="shadow", shadowBlur=16,
                                 shadowOffset=[0, 4], raycastTarget=False),
                           children=[ui("Badge", rect(12, 0, 40, 40, anchor=(0, 0.5), pivot=(0, 0.5)),
                                        image(badge_colour, radius="pill", raycastTarget=False),
                                        children=[ui("Icon", rect(0, 0, 28, 28, anchor=(0.5, 0.5),
                                                                  pivot=(0.5, 0.5)),
                                                     icon(glyph, "onAccent"))]),
                                     label("Text", rect(64, 0, 190, 64, anchor=(0, 0.5), pivot=(0, 0.5)),
                                           font="bold", shrinkToFit=True, **text)])])


# The gap to the best run, under the stars and time, for a few seconds at each checkpoint.
hud_ghost_gap = hud_pill("GhostGap", "good", "directions_bus", dict(literal="", size=36),
                         c("GhostGap", _panel=O + "/GhostGap/Panel", _text=O + "/GhostGap/Panel/Text",
                           _badge=O + "/GhostGap/Panel/Badge"))
# While a kept replay is watched: says so, where the gap to the best run would be (a watched
# replay races no ghost).
hud_replay_label = hud_pill("ReplayLabel", "accent", "replay", dict(key="ui.bestRun", size=32), active=False)
hud_status = ui("Status", rect(40, 36, 270, 156),
                image("panel", radius="card", shadowColor="shadow", shadowBlur=16, shadowOffset=[0, 4],
                      raycastTarget=False),
                children=[
                    ui("StarIcon", rect(24, 14, 60, 60), icon("star", "accent")),
                    label("Stars", rect(100, 10, 150, 68), literal="3", size=52, font="bold"),
                    ui("TimeIcon", rect(28, 88, 52, 52), icon("timer", "textMuted")),
                    label("Time", rect(100, 80, 160, 68), literal="00:00", size=44, font="semibold"),
                ])
# The whole bar is the filler's parent: the HUD shows and hides that object.
hud_parking = ui("ParkingBar", rect(0, 36, 400, 96, anchor=(0.5, 0), pivot=(0.5, 0)),
                 image("panel", radius="pill", shadowColor="shadow", shadowBlur=16, shadowOffset=[0, 4],
                       raycastTarget=False),
                 children=[
                     label("Label", rect(36, 10, 328, 40), key="ui.parking", size="caption", font="semibold",
                           color="textMuted"),
                     ui("Track", rect(36, 56, 328, 20), image("line", radius="pill", raycastTarget=False)),
                     ui("Fill", rect(36, 56, 328, 20), image("good", radius="pill", fillAmount=0,
                                                            raycastTarget=False)),
                 ])
# A live picture of the whole lot from high above (the level's top-view camera draws into the
# texture while this is on screen). Below the corner kept for the pause and camera buttons.
hud_top_view = ui("TopViewCorner", rect(-40, 190, 264, 400, anchor=(1, 0), pivot=(1, 0)), children=[
    ui("TopView", rect(0, 0, 264, 400), children=[
        label("Caption", rect(0, 0, 264, 36), key="ui.topView", size="caption", font="semibold",
              color="textMuted", align="right"),
        ui("Frame", rect(0, 40, 264, 360), image("panel", radius="card", outlineColor="line", outlineWidth=3,
                                                 shadowColor="shadow", shadowBlur=16, shadowOffset=[0, 4],
                                                 raycastTarget=False),
           children=[ui("Picture", rect(12, 12, 240, 336), image([1, 1, 1, 1], picture="textures/TopView",
                                                                 radius="small", raycastTarget=False))]),
    ]),
])

overlay = ui("Overlay", stretch(),
             c("Overlay", _showOnStart=False, _starAmountText=O + "/Status/Stars", _playTimeText=O + "/Status/Time",
               _parkingProgressFiller=O + "/ParkingBar/Fill", _topCameraView=O + "/TopViewCorner/TopView",
               _gameplayOnlyObjects=[O + "/Status", O + "/GhostGap", O + "/TopViewCorner", O + "/MobileUI"],
               _winScreen=O + "/WinScreen", _looseScreen=O + "/LooseScreen", _pauseScreen=O + "/PauseScreen",
               _replayLabel=O + "/ReplayLabel"),
             children=[
                 hud_status, hud_ghost_gap, hud_replay_label, hud_parking, hud_top_view,
                 # The touch controls, before the popups so these cover them.
                 mobile_ui(),
                 pause_screen, loose_screen, win_screen,
             ])

# The loading screen, on top of everything --------------------------------------------------------
L = "UI/LoadingScreen"
loading = ui("LoadingScreen", stretch(),
             c("CanvasGroup"),
             image("background", raycastTarget=True),
             c("LoadingScreen", _showOnStart=True, _appearanceSpeed=2, _rotationSpeed=30,
               _dotSwitchTime=0.4, _loadingIcon=L + "/Spinner/Icon", _loadingText=L + "/Word",
               _loadingTextLocalization="ui.loading"),
             children=[
                 ui("Spinner", rect(0, -40, 220, 220, anchor=(0.5, 0.5), pivot=(0.5, 0.5)),
                    image("panel", radius="pill"),
                    children=[ui("Icon", rect(0, 0, 150, 150, anchor=(0.5, 0.5), pivot=(0.5, 0.5)),
                                 icon("sync", "accent"))]),
                 # Left-aligned from a fixed place, so the word stays put while the dots change.
                 label("Word", rect(-110, 130, 400, 70, anchor=(0.5, 0.5), pivot=(0, 0.5)), size="heading",
                       font="semibold"),
             ])

# The house ads of the local ad SDK, over everything -----------------------------------------------
# The banner: the SDK's 728 x 90 strip at the bottom centre (the HUD's bottom controls keep clear
# of it: in landscape they sit beside it, in portrait above it). The interstitial: a card on a
# shade that takes the pointer, with a countdown pill that becomes the close button.
H = "UI/HouseAds"
AD_BADGE = dict(size="caption", font="bold", color="onAccent", align="center", shrinkToFit=True)
house_ads = ui("HouseAds", stretch(),
               c("HouseAdView", _banner=H + "/Banner", _bannerTitle=H + "/Banner/Title",
                 _bannerLine=H + "/Banner/Line", _interstitial=H + "/Interstitial",
                 _title=H + "/Interstitial/Card/Title", _line=H + "/Interstitial/Card/Line",
                 _closeBtn=H + "/Interstitial/Card/CloseBtn", _countdownBtn=H + "/Interstitial/Card/CountdownBtn",
                 _countdownText=H + "/Interstitial/Card/CountdownBtn/Seconds", _adBtn=H + "/Interstitial/Card"),
               children=[
                   ui("Banner", rect(0, 0, 728, 90, anchor=(0.5, 1), pivot=(0.5, 1)),
                      image("panelRaised", radius="small", outlineColor="line", outlineWidth=2, raycastTarget=True),
                      active=False,
                      children=[
                          ui("Badge", rect(16, 0, 56, 32, anchor=(0, 0.5), pivot=(0, 0.5)),
                             image("accent", radius="small", raycastTarget=False),
                             children=[label("Label", stretch(), literal="Ad", **AD_BADGE)]),
                          ui("Icon", rect(88, 0, 56, 56, anchor=(0, 0.5), pivot=(0, 0.5)),
                             icon("directions_bus", "accent")),
                          label("Title", rect(160, 8, 552, 38), literal="", size="body", font="bold",
                                shrinkToFit=True),
                          label("Line", rect(160, 46, 552, 34), literal="", size="caption", color="textMuted",
                                shrinkToFit=True),
                      ]),
                   ui("Interstitial", stretch(), c("CanvasGroup", modal=True), active=False, children=[
                       ui("Shade", stretch(), image("scrim", raycastTarget=True)),
                       ui("Card", rect(0, 0, 1040, 640, anchor=(0.5, 0.5), pivot=(0.5, 0.5)),
                          image("panel", radius="card", shadowColor="shadow", shadowBlur=30, shadowOffset=[0, 10],
                                raycastTarget=True),
                          c("Button", tints=PANEL_TINTS, navigation=False),
                          portrait(0, 0, 980, 760),
                          children=[
                              ui("Badge", rect(40, 40, 72, 40), image("accent", radius="small", raycastTarget=False),
                                 children=[label("Label", stretch(), literal="Ad", **AD_BADGE)]),
                              ui("Art", rect(0, 110, 220, 220, anchor=(0.5, 0), pivot=(0.5, 0)),
                                 image("panelRaised", radius="pill", raycastTarget=False),
                                 children=[ui("Icon", rect(0, 0, 150, 150, anchor=(0.5, 0.5), pivot=(0.5, 0.5)),
                                              icon("directions_bus", "accent"))]),
                              label("Title", rect(0, 356, -80, 90, anchor=(0, 0), anchor_max=(1, 0),
                                                  pivot=(0.5, 0)),
                                    literal="", size="heading", font="bold", align="center", shrinkToFit=True),
                              label("Line", rect(0, 450, -80, 60, anchor=(0, 0), anchor_max=(1, 0),
                                                 pivot=(0.5, 0)),
                                    literal="", size="body", color="textMuted", align="center", shrinkToFit=True),
                              label("Cta", rect(0, -40, 360, 56, anchor=(0.5, 1), pivot=(0.5, 1)),
                                    key="ui.adPlayNow", size="button", font="bold", color="accent", align="center",
                                    shrinkToFit=True),
                              # Escape and the pad's east button meet one of these two, never what lies
                              # under the ad: the pill while it counts (a click does nothing), then the
                              # close button.
                              ui("CountdownBtn", rect(-32, 32, 88, 88, anchor=(1, 0), pivot=(1, 0)),
                                 image("panelRaised", radius="pill", outlineColor="line", outlineWidth=3),
                                 c("Button", back=True, navigation=False, interactable=True),
                                 children=[label("Seconds", stretch(), literal="5", size="button", font="bold",
                                                 color="textMuted", align="center")]),
                              round_btn("CloseBtn", rect(-32, 32, 88, 88, anchor=(1, 0), pivot=(1, 0)), "close",
                                        back=True, navigation=False),
                          ]),
                   ]),
               ])

# The cross-promotion popup: the app's icon and name, its download button, and a countdown in the
# corner that becomes the close button.
AP = "UI/AppAdsPopup/Panel"
app_ads_popup = ui("AppAdsPopup", stretch(),
                   c("CanvasGroup", modal=True),
                   c("AppAdsPopup", _showOnStart=False, _closeBtn=AP + "/CloseBtn", _timeText=AP + "/Time",
                     _appIcon=AP + "/IconFrame/Icon", _appNameText=AP + "/Name", _downloadBtn=AP + "/DownloadBtn"),
                   children=[
                       ui("Scrim", stretch(), image("scrim", raycastTarget=True)),
                       popup_panel(760, 640, [
                           ui("Badge", rect(36, 36, 72, 40), image("accent", radius="small", raycastTarget=False),
                              children=[label("Label", stretch(), literal="Ad", size="caption", font="bold",
                                              color="onAccent", align="center", shrinkToFit=True)]),
                           label("Heading", rect(0, 40, 440, 40, anchor=(0.5, 0), pivot=(0.5, 0)),
                                 key="ui.moreGames", size="caption", font="semibold", color="textMuted",
                                 align="center", shrinkToFit=True),
                           ui("IconFrame", rect(0, 104, 240, 240, anchor=(0.5, 0), pivot=(0.5, 0)),
                              image("panelRaised", radius="card", raycastTarget=False),
                              children=[ui("Icon", rect(0, 0, 208, 208, anchor=(0.5, 0.5), pivot=(0.5, 0.5)),
                                           image([1, 1, 1, 1], radius="card", raycastTarget=False))]),
                           label("Name", rect(0, 366, 680, 70, anchor=(0.5, 0), pivot=(0.5, 0)), literal="",
                                 size="heading", font="bold", align="center", shrinkToFit=True),
                           text_btn("DownloadBtn", rect(0, -40, 420, 110, anchor=(0.5, 1), pivot=(0.5, 1)),
                                    "ui.download", True, firstSelected=True),
                           label("Time", rect(-32, 32, 88, 88, anchor=(1, 0), pivot=(1, 0)), literal="",
                                 size="button", font="bold", color="textMuted", align="center"),
                           round_btn("CloseBtn", rect(-32, 32, 88, 88, anchor=(1, 0), pivot=(1, 0)), "close",
                                     back=True, navigation=False),
                       ]),
                   ])

root = {
    "name": "UI",
    "components": [
        stretch(), c("Canvas", minSize=CANVAS_MIN),
        c("UIManager", _context="UI"),
        c("UIContext", _loadingScreen=L, _overlay="UI/Overlay",
          _main={"MainMenu": M, "PreparationScreen": P, "AchievementsScreen": A},
          _popups={"QuitPopup": Q, "SettingsPopup": S, "AppAdsPopup": "UI/AppAdsPopup"}),
        c("BusPreviewPainter"),
    ],
    "children": [main_menu, preparation, achievements_screen, overlay, settings_popup, quit_popup, loading,
                 internet_popup, app_ads_popup, achievement_toast, house_ads],
}

with open(STARTUP) as f:
    scene = json.load(f)
scene["objects"] = [o for o in scene["objects"] if o.get("name") != "UI"] + [root]
with open(STARTUP, "w") as f:
    json.dump(scene, f, indent=1)
    f.write("\n")
