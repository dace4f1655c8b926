#!/usr/bin/env python3
# Writes the story scene's prefabs into assets/ui/story/ (StoryObject.json and the pieces that also
# stand alone: Heroine, StoryMenu, InputNameWindow, StatsScreen, EndScreen) from SayDialog.json,
# MessageDialog.json and the layout below. Prefab references are paths from the outermost
# prefab's root, so every piece is written with its references rewritten to full paths.
#   python3 game/story/controller/prefab-source/gen_story_prefabs.py assets/ui/story \
#       > assets/ui/story/StoryObject.json
import json, sys
ASSETS=sys.argv[1]
def rect(**k): return k
def img(color, sprite=None, raycast=None):
    c={"type":"Image","color":color}
    if sprite: c["sprite"]=sprite
    if raycast is not None: c["raycastTarget"]=raycast
    return c
def text(size, color="#F3EFFF", align="MiddleCenter", bold=False, font="Noto Sans", wrap=True, t=None):
    c={"type":"Text","font":font,"size":size,"color":color,"alignment":align,"wrap":wrap}
    if bold: c["bold"]=True
    if t is not None: c["text"]=t
    return c
STRETCH={"stretch":True}
def pill_button(name, r, label, color="#2F2747", size=44, font="DejaVu Sans"):
    return {"name":name,"rect":r,
            "components":[img(color,"ui/story/pill.svg"),{"type":"Button"},{"type":"TapPunch"}],
            "children":[{"name":"Label","rect":STRETCH,"components":[text(size,font=font,bold=True,wrap=False,t=label)]}]}

heroine={"name":"Heroine",
  "rect":rect(anchorMin=[0.5,0],anchorMax=[0.5,0],pivot=[0.5,0],anchoredPosition=[0,0],sizeDelta=[640,1280]),
  "components":[{"type":"SoftMask","alpha":0},
    {"type":"MainCharacterController","emptySprite":"","mainMask":"","portraitImage":"PortraitAlpha",
     "backgroundImage":"Shadow","itemSlots":["Makeup","Dress","Hair"],"skinController":"Skin",
     "previousSkinImage":"SkinBefore","emotionFadeSeconds":0.25}],
  "children":[
    {"name":"PortraitAlpha","rect":rect(sizeDelta=[0,0]),"components":[img("#FFFFFF00",raycast=False)]},
    {"name":"Shadow","rect":{"stretch":True,"offsetMin":[0,-8],"offsetMax":[0,-8]},
     "components":[{"type":"Image","color":"#00000059","raycastTarget":False,"preserveAspect":True}]},
    {"name":"SkinBefore","rect":STRETCH,"components":[{"type":"Image","color":"#FFFFFF00","raycastTarget":False,"preserveAspect":True}]},
    {"name":"Skin","rect":STRETCH,"components":[{"type":"Image","color":"#FFFFFF00","raycastTarget":False,"preserveAspect":True},{"type":"CharacterSkin","image":""}]},
  ]+[{"name":n,"rect":STRETCH,"components":[{"type":"Image","color":"#FFFFFF00","raycastTarget":False,"preserveAspect":True},{"type":"ItemSlot","image":"","itemType":n}]} for n in ["Makeup","Dress","Hair"]]}

PILL={"imageType":"Sliced","border":[60,60,60,60],"borderScale":1}
PANEL={"imageType":"Sliced","border":[28,28,28,28],"borderScale":1}
def sliced(color, sprite="ui/story/pill.svg", raycast=None, kind=None):
    c=img(color, sprite, raycast); c.update(kind or PILL); return c
def menu_option(i):
    return {"name":f"Option{i}","active":False,"rect":rect(sizeDelta=[984,96]),
      "components":[sliced("#2F2747"),{"type":"Button"},{"type":"TapPunch"},
        {"type":"CanvasGroup","alpha":1},{"type":"LayoutElement","preferredHeight":96},
        {"type":"MenuButton_custom","textTransform":"Label","idleTextPosition":"IdleText",
         "diamondTextPosition":"DiamondText","cristalModeGO":"Badge","cristallsCountText":"Badge/Count",
         "canvasGroup":"","fadeTime":0.7,"noManeyBlockGO":"Cover"}],
      "children":[
        {"name":"Label","rect":{"stretch":True,"offsetMin":[48,0],"offsetMax":[-48,0]},
         "components":[text(38,wrap=True,t="")]},
        {"name":"IdleText","rect":{"stretch":True,"offsetMin":[48,0],"offsetMax":[-48,0]}},
        {"name":"DiamondText","rect":{"stretch":True,"offsetMin":[48,0],"offsetMax":[-224,0]}},
        {"name":"Badge","active":False,"rect":rect(anchorMin=[1,0.5],anchorMax=[1,0.5],pivot=[1,0.5],anchoredPosition=[-16,0],sizeDelta=[184,72]),
         "components":[sliced("#15111F",raycast=False)],
         "children":[
           {"name":"Icon","rect":rect(anchorMin=[0,0.5],anchorMax=[0,0.5],pivot=[0,0.5],anchoredPosition=[16,0],sizeDelta=[52,52]),
            "components":[img("#FFFFFF","ui/story/diamond.svg",False)]},
           {"name":"Count","rect":{"stretch":True,"offsetMin":[76,0],"offsetMax":[-24,0]},
            "components":[text(38,"#4CCFFF","MiddleRight",True,wrap=False,t="0")]}]},
        {"name":"Cover","active":False,"rect":STRETCH,
         "components":[sliced("#15111FB3",raycast=False)],
         "children":[
           {"name":"Tag","rect":rect(anchorMin=[0,1],anchorMax=[0,1],pivot=[0,0.5],anchoredPosition=[40,0],sizeDelta=[352,48]),
            "components":[sliced("#F2605C",raycast=False)],
            "children":[{"name":"Text","rect":STRETCH,"components":[text(26,"#F3EFFF",bold=True,wrap=False,t="Not enough diamonds")]}]}]}
      ]}
menu={"name":"Menu","rect":rect(anchorMin=[0.5,0],anchorMax=[0.5,0],pivot=[0.5,1],anchoredPosition=[0,396],sizeDelta=[984,0]),
  "components":[{"type":"AdaptiveMenuDialog","optionButtonCount":6,"baseButtonGroupIdlePosition":"","baseButtonGroup":"ButtonGroup"},
                {"type":"MenuDialogWidgets","optionButtons":[f"ButtonGroup/Option{i}" for i in range(6)],"smallestLabelSize":30}],
  "children":[{"name":"ButtonGroup","rect":rect(anchorMin=[0.5,1],anchorMax=[0.5,1],pivot=[0.5,1],sizeDelta=[984,720]),
    "components":[{"type":"VerticalLayoutGroup","spacing":12,"childAlignment":"UpperCenter",
                   "childControlWidth":True,"childControlHeight":True,"childForceExpandWidth":True,"childForceExpandHeight":False}],
    "children":[menu_option(i) for i in range(6)]}]}

story_menu={"name":"StoryMenu",
  "rect":rect(anchorMin=[0,1],anchorMax=[0,1],pivot=[0,1],anchoredPosition=[0,-32],sizeDelta=[640,144]),
  "components":[img("#00000000"),
    {"type":"StoryMenuController","baseMenu":"BaseMenu","showPosition":"ShowPosition","hidePosition":"HidePosition",
     "hideDelay":2,"backButton":"BaseMenu/Back","statsButton":"BaseMenu/Stats","itemsButton":"BaseMenu/Items"}],
  "children":[
    {"name":"ShowPosition","rect":rect(anchorMin=[0,1],anchorMax=[0,1],pivot=[0,1],anchoredPosition=[24,0],sizeDelta=[0,0])},
    {"name":"HidePosition","rect":rect(anchorMin=[0,1],anchorMax=[0,1],pivot=[0,1],anchoredPosition=[-424,0],sizeDelta=[0,0])},
    {"name":"BaseMenu","rect":rect(anchorMin=[0,1],anchorMax=[0,1],pivot=[0,1],anchoredPosition=[-424,0],sizeDelta=[568,120]),
     "components":[img("#221C33","ui/story/pill.svg",False)],
     "children":[
       pill_button("Back",rect(anchorMin=[0,0.5],anchorMax=[0,0.5],pivot=[0,0.5],anchoredPosition=[16,0],sizeDelta=[120,96]),"←"),
       pill_button("Stats",rect(anchorMin=[0,0.5],anchorMax=[0,0.5],pivot=[0,0.5],anchoredPosition=[152,0],sizeDelta=[120,96]),"★"),
       pill_button("Items",rect(anchorMin=[0,0.5],anchorMax=[0,0.5],pivot=[0,0.5],anchoredPosition=[288,0],sizeDelta=[120,96]),"✿"),
       {"name":"Handle","rect":rect(anchorMin=[1,0.5],anchorMax=[1,0.5],pivot=[1,0.5],anchoredPosition=[-12,0],sizeDelta=[120,96]),
        "components":[img("#8B5CF6","ui/story/pill.svg",False)],
        "children":[{"name":"Label","rect":STRETCH,"components":[text(48,font="DejaVu Sans",bold=True,wrap=False,t="☰")]}]}
     ]}
  ]}

counter={"name":"CounterHome","rect":rect(anchorMin=[1,1],anchorMax=[1,1],pivot=[1,1],anchoredPosition=[-48,-48],sizeDelta=[260,96]),
  "children":[{"name":"DiamondCounter","rect":rect(sizeDelta=[260,96]),
    "components":[{"type":"CanvasGroup","alpha":0,"blocksRaycasts":False},
                  {"type":"StoryDiamondCountUI","diamondsCount":"Count","canvasGroup":"","startTransform":"@up"}],
    "children":[
      {"name":"Pill","rect":STRETCH,"components":[img("#221C33","ui/story/pill.svg",False)]},
      {"name":"Icon","rect":rect(anchorMin=[0,0.5],anchorMax=[0,0.5],pivot=[0,0.5],anchoredPosition=[16,0],sizeDelta=[64,64]),
       "components":[img("#FFFFFF","ui/story/diamond.svg",False)]},
      {"name":"Count","rect":{"stretch":True,"offsetMin":[96,0],"offsetMax":[-28,0]},
       "components":[text(44,"#4CCFFF","MiddleRight",True,wrap=False,t="0")]}]}]}

input_window={"name":"InputName","rect":STRETCH,
  "components":[img("#00000099"),{"type":"CanvasGroup","alpha":0},
                {"type":"InputNameWindow","continueButton":"Card/Continue","inputField":"Card/Field","canvasGroup":"","fadeTime":0.3}],
  "children":[{"name":"Card","rect":rect(sizeDelta=[984,520]),
    "components":[img("#221C33","ui/story/panel.svg")],
    "children":[
      {"name":"Field","rect":rect(anchorMin=[0.5,1],anchorMax=[0.5,1],pivot=[0.5,1],anchoredPosition=[0,-96],sizeDelta=[840,120]),
       "components":[img("#2F2747","ui/story/pill.svg"),
                     {"type":"InputField","textComponent":"Text","placeholder":"Placeholder","characterLimit":24}],
       "children":[
         {"name":"Placeholder","rect":{"stretch":True,"offsetMin":[48,0],"offsetMax":[-48,0]},"components":[text(42,"#B3AAC7","MiddleLeft",wrap=False)]},
         {"name":"Text","rect":{"stretch":True,"offsetMin":[48,0],"offsetMax":[-48,0]},"components":[text(42,"#F3EFFF","MiddleLeft",wrap=False)]}]},
      pill_button("Continue",rect(anchorMin=[0.5,0],anchorMax=[0.5,0],pivot=[0.5,0],anchoredPosition=[0,64],sizeDelta=[600,120]),"✓","#8B5CF6",48)
    ]}]}

def stats_card(name, extra_children, card_h=260, comp="StatsScreen", comp_fields=None):
    c={"type":comp,"baseStats":"Card/Rows","statHandlerPrefab":"ui/story/StatRow.json","closeButton":"Card/Close","background":"Card"}
    if comp_fields: c.update(comp_fields)
    return {"name":name,"rect":STRETCH,
      "components":[c],
      "children":extra_children+[
        {"name":"Scrim","rect":STRETCH,"components":[img("#00000099")]},
        {"name":"Card","rect":rect(sizeDelta=[864,card_h]),
         "components":[img("#221C33","ui/story/panel.svg")],
         "children":[
           {"name":"Title","rect":rect(anchorMin=[0.5,1],anchorMax=[0.5,1],pivot=[0.5,1],anchoredPosition=[0,-32],sizeDelta=[120,96]),
            "components":[text(72,"#F4B63E",font="DejaVu Sans",wrap=False,t="★")]},
           {"name":"Rows","rect":{"stretch":True,"offsetMin":[48,0],"offsetMax":[-48,-150]},
            "components":[{"type":"VerticalLayoutGroup","spacing":0,"childAlignment":"UpperCenter",
                           "childControlWidth":True,"childControlHeight":True,"childForceExpandWidth":True,"childForceExpandHeight":False}]},
         ]}]}

stats=stats_card("Stats",[],card_h=198)
stats["children"][1]["children"][1]["rect"]={"stretch":True,"offsetMin":[48,48],"offsetMax":[-48,-150]}
stats["children"][1]["children"].append(
   {"name":"Close","rect":rect(anchorMin=[1,1],anchorMax=[1,1],pivot=[1,1],anchoredPosition=[-24,-24],sizeDelta=[96,96]),
    "components":[img("#2F2747","ui/story/pill.svg"),{"type":"Button"},{"type":"TapPunch"}],
    "children":[{"name":"Label","rect":STRETCH,"components":[text(44,font="DejaVu Sans",bold=True,wrap=False,t="✕")]}]})

end=stats_card("End",[{"name":"Background","rect":STRETCH,"components":[{"type":"Image","color":"#FFFFFF"}]}],card_h=702,comp="EndScreen",
   comp_fields={"diamondsForComplete":3,"diamondsForReward":3,"baseDiamondsInfo":"Card/DiamondsInfo","diamondsCount":"Card/DiamondsInfo/Count",
                "adsButton":"Card/Ads","backgroundImage":"Background"})
card=end["children"][2]
card["children"][1]["rect"]={"stretch":True,"offsetMin":[48,472],"offsetMax":[-48,-230]}
end["components"][0]["chapterTitle"]="Card/ChapterTitle"
card["children"].insert(1,{"name":"ChapterTitle","rect":{"anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"anchoredPosition":[0,-132],"sizeDelta":[-96,80]},
   "components":[text(44,"#F3EFFF",bold=True,wrap=False)]})
card["children"]+= [
  {"name":"DiamondsInfo","rect":rect(anchorMin=[0.5,0],anchorMax=[0.5,0],pivot=[0.5,0],anchoredPosition=[0,328],sizeDelta=[720,120]),
   "children":[
     {"name":"Icon","rect":rect(anchorMin=[0,0.5],anchorMax=[0,0.5],pivot=[0,0.5],anchoredPosition=[40,0],sizeDelta=[96,96]),
      "components":[img("#FFFFFF","ui/story/diamond.svg",False)]},
     {"name":"Count","rect":{"stretch":True,"offsetMin":[160,0],"offsetMax":[0,0]},
      "components":[text(72,"#4CCFFF","MiddleLeft",True,wrap=False,t="0 (+3)")]}]},
  dict(pill_button("Ads",rect(anchorMin=[0.5,0],anchorMax=[0.5,0],pivot=[0.5,0],anchoredPosition=[0,208],sizeDelta=[480,96]),"▶ +3","#2F2747",38),active=False),
  pill_button("Close",rect(anchorMin=[0.5,0],anchorMax=[0.5,0],pivot=[0.5,0],anchoredPosition=[0,64],sizeDelta=[720,120]),"→","#8B5CF6",56),
]
# the end screen's rows sit between the title and the diamonds: its card grows upwards from there
end["children"][2]["rect"]["pivot"]=[0.5,0]
end["children"][2]["rect"]["anchoredPosition"]=[0,-480]
end["children"][2]["rect"]["anchorMin"]=[0.5,0.5]
end["children"][2]["rect"]["anchorMax"]=[0.5,0.5]


def glyph_button(name, r, glyph, color="#2F2747", size=56):
    return {"name":name,"rect":r,
            "components":[sliced(color),{"type":"Button"},{"type":"TapPunch"}],
            "children":[{"name":"Label","rect":STRETCH,"components":[text(size,font="DejaVu Sans",bold=True,wrap=False,t=glyph)]}]}
def point(name, x, y, anchor=(0.5,0)):
    return {"name":name,"rect":rect(anchorMin=list(anchor),anchorMax=list(anchor),pivot=[0.5,0],anchoredPosition=[x,y],sizeDelta=[0,0])}
# The strip of entry cards above the confirm button, and one card of it.
# The cards sit centred in a row as wide as the strip; more than fit make the row wider, and it
# scrolls under the strip's mask.
def card_strip():
    return {"name":"Cards","rect":{"anchorMin":[0,0],"anchorMax":[1,0],"pivot":[0.5,0],"anchoredPosition":[0,216],"sizeDelta":[-96,220]},
            "components":[{"type":"ItemCardStrip","cardPrefab":"ui/story/ItemCard.json","content":"Row"},
                          {"type":"ScrollRect","content":"Row","horizontal":True,"vertical":False},{"type":"RectMask"}],
            "children":[{"name":"Row","rect":{"anchorMin":[0,0],"anchorMax":[0,1],"pivot":[0,0.5],"anchoredPosition":[0,0],"sizeDelta":[984,0]},
              "components":[{"type":"HorizontalLayoutGroup","spacing":16,"childAlignment":"MiddleCenter",
                "childControlWidth":False,"childControlHeight":False,"childForceExpandWidth":False,"childForceExpandHeight":False}]}]}
item_card={"name":"ItemCard","rect":rect(sizeDelta=[176,220]),
  "components":[sliced("#2F2747","ui/story/panel.svg",kind=PANEL),{"type":"Button"},{"type":"TapPunch"},
                {"type":"ItemCard","button":"","frame":"","picture":"Window/Picture","face":"Window/Face","nameText":"Name","pricePill":"Price",
                 "priceText":"Price/Count","ownedMark":"Owned","selectedColor":"#8B5CF6","idleColor":"#2F2747"}],
  "children":[
    {"name":"Name","rect":{"anchorMin":[0,0],"anchorMax":[1,0],"pivot":[0.5,0],"anchoredPosition":[0,10],"sizeDelta":[-16,36]},
     "components":[text(22,"#F3EFFF",bold=True,wrap=False)]},
    {"name":"Plate","rect":{"stretch":True,"offsetMin":[8,52],"offsetMax":[-8,-8]},"components":[sliced("#15111F","ui/story/panel.svg",False,PANEL)]},
    # the window clips a makeup card's face, which is enlarged past it
    {"name":"Window","rect":{"stretch":True,"offsetMin":[8,56],"offsetMax":[-8,-12]},"components":[{"type":"RectMask"}],
     "children":[
       {"name":"Face","active":False,"rect":STRETCH,
        "components":[{"type":"Image","color":"#FFFFFF","raycastTarget":False,"preserveAspect":True}]},
       {"name":"Picture","rect":STRETCH,
        "components":[{"type":"Image","color":"#FFFFFF","raycastTarget":False,"preserveAspect":True}]}]},
    {"name":"Price","rect":rect(anchorMin=[1,1],anchorMax=[1,1],pivot=[1,1],anchoredPosition=[-8,-8],sizeDelta=[104,44]),
     "components":[sliced("#15111F",raycast=False)],
     "children":[
       {"name":"Icon","rect":rect(anchorMin=[0,0.5],anchorMax=[0,0.5],pivot=[0,0.5],anchoredPosition=[8,0],sizeDelta=[32,32]),
        "components":[img("#FFFFFF","ui/story/diamond.svg",False)]},
       {"name":"Count","rect":{"stretch":True,"offsetMin":[44,0],"offsetMax":[-10,0]},"components":[text(26,"#4CCFFF","MiddleRight",True,wrap=False,t="0")]}]},
    {"name":"Owned","rect":rect(anchorMin=[1,1],anchorMax=[1,1],pivot=[1,1],anchoredPosition=[-8,-8],sizeDelta=[44,44]),
     "components":[sliced("#3CCB7F",raycast=False)],
     "children":[{"name":"Mark","rect":rect(sizeDelta=[32,32]),"components":[img("#15111F","ui/story/icons/check.svg",False)]}]}]}

def item_screen(name, comp, panel_children, extra_children=(), panel_h=560):
    base={"type":comp,"dummyPrefab":"ui/story/Heroine.json","baseDummy":"Dummies","dummyCount":3,"cardStrip":"Panel/Cards",
          "showPosition":"Dummies/ShowPosition","centerPosition":"Dummies/CenterPosition","hidePosition":"Dummies/HidePosition",
          "itemNameText":"Panel/Name","leftButton":"Left","rightButton":"Right","baseItemScreen":"Panel",
          "downToHide":-(panel_h-150),"showButton":"Panel/ShowHandle","hideButton":"Panel/HideHandle"}
    return {"name":name,"active":False,"rect":STRETCH,"components":[base],
      "children":[
        {"name":"Backdrop","rect":STRETCH,"components":[{"type":"Image","color":"#FFFFFF"},
            {"type":"Gradient","color1":"#2F2747","color2":"#15111F","direction":"Vertical"}]},
        {"name":"Glow","rect":rect(anchorMin=[0.5,0],anchorMax=[0.5,0],pivot=[0.5,0.5],anchoredPosition=[0,1240],sizeDelta=[980,980]),
         "components":[img("#8B5CF62E","art/engine/circle.svg",False)]},
        # the heroine's previews stand on the panel; a tall panel covers her feet rather than her head,
        # whose hair reaches 1145 above her feet, under the 1770 the banner leaves
        {"name":"Dummies","rect":{"stretch":True,"offsetMin":[0,min(panel_h-60,580)],"offsetMax":[0,0]},
         "children":[point("ShowPosition",900,0),point("CenterPosition",0,0),point("HidePosition",-900,0)]},
        glyph_button("Left",rect(anchorMin=[0,0.5],anchorMax=[0,0.5],pivot=[0,0.5],anchoredPosition=[32,220],sizeDelta=[112,112]),"‹","#221C33",72),
        glyph_button("Right",rect(anchorMin=[1,0.5],anchorMax=[1,0.5],pivot=[1,0.5],anchoredPosition=[-32,220],sizeDelta=[112,112]),"›","#221C33",72),
        *extra_children,
        {"name":"Panel","rect":rect(anchorMin=[0,0],anchorMax=[1,0],pivot=[0.5,0],anchoredPosition=[0,0],sizeDelta=[0,panel_h]),
         "components":[sliced("#221C33","ui/story/panel.svg",kind=PANEL)],
         "children":[
           glyph_button("HideHandle",rect(anchorMin=[0.5,1],anchorMax=[0.5,1],pivot=[0.5,0.5],anchoredPosition=[0,0],sizeDelta=[160,64]),"▾","#2F2747",40),
           dict(glyph_button("ShowHandle",rect(anchorMin=[0.5,1],anchorMax=[0.5,1],pivot=[0.5,0.5],anchoredPosition=[0,0],sizeDelta=[160,64]),"▴","#8B5CF6",40),active=False),
           {"name":"Name","rect":{"anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"anchoredPosition":[0,-56],"sizeDelta":[-96,64]},
            "components":[text(44,"#F3EFFF",bold=True,wrap=False)]},
           card_strip(),
           *panel_children]}]}

select_screen=item_screen("SelectItem","SelectItemScreen",[
   {"name":"Message","rect":{"anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"anchoredPosition":[0,-128],"sizeDelta":[-96,48]},
    "components":[text(28,"#B3AAC7",wrap=False)]},
   glyph_button("Select",rect(anchorMin=[0.5,0],anchorMax=[0.5,0],pivot=[0.5,0],anchoredPosition=[0,64],sizeDelta=[600,120]),"✓","#8B5CF6",56),
   {"name":"Buy","active":False,"rect":rect(anchorMin=[0.5,0],anchorMax=[0.5,0],pivot=[0.5,0],anchoredPosition=[0,64],sizeDelta=[600,120]),
    "components":[sliced("#8B5CF6"),{"type":"Button"},{"type":"TapPunch"}],
    "children":[
      {"name":"Icon","rect":rect(anchorMin=[0.5,0.5],anchorMax=[0.5,0.5],pivot=[1,0.5],anchoredPosition=[-8,0],sizeDelta=[64,64]),
       "components":[img("#FFFFFF","ui/story/diamond.svg",False)]},
      {"name":"Cost","rect":rect(anchorMin=[0.5,0],anchorMax=[0.5,1],pivot=[0,0.5],anchoredPosition=[8,0],sizeDelta=[240,0]),
       "components":[text(48,"#F3EFFF","MiddleLeft",True,wrap=False,t="0")]},
      {"name":"Block","active":False,"rect":STRETCH,
       "components":[sliced("#15111FB3"),{"type":"Button"}],
       "children":[{"name":"Tag","rect":rect(anchorMin=[0.5,1],anchorMax=[0.5,1],pivot=[0.5,0.5],anchoredPosition=[0,0],sizeDelta=[352,48]),
          "components":[sliced("#F2605C",raycast=False)],
          "children":[{"name":"Text","rect":STRETCH,"components":[text(26,"#F3EFFF",bold=True,wrap=False,t="Not enough diamonds")]}]}]}]},
  ],
  extra_children=[{"name":"CounterPoint","rect":rect(anchorMin=[1,1],anchorMax=[1,1],pivot=[1,1],anchoredPosition=[-48,-48],sizeDelta=[260,96])},
                  {"name":"CounterShown","rect":rect(anchorMin=[1,1],anchorMax=[1,1],pivot=[1,1],anchoredPosition=[-48,-48],sizeDelta=[0,0])},
                  {"name":"CounterHidden","rect":rect(anchorMin=[1,1],anchorMax=[1,1],pivot=[1,1],anchoredPosition=[-48,200],sizeDelta=[0,0])}],
  panel_h=640)
select_screen["components"][0].update({"diamondCountPosition":"CounterPoint","diamondCountShowPosition":"CounterShown",
  "diamondCountHidePosition":"CounterHidden","messageText":"Panel/Message","buyButton":"Panel/Buy","costText":"Panel/Buy/Cost",
  "blockBuy":"Panel/Buy/Block","selectButton":"Panel/Select"})

wardrobe=item_screen("Wardrobe","ChangeItemScreen",[
   {"name":"Tabs","rect":{"anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"anchoredPosition":[0,-140],"sizeDelta":[-96,136]},
    "components":[{"type":"HorizontalLayoutGroup","spacing":24,"childAlignment":"MiddleCenter",
                   "childControlWidth":False,"childControlHeight":False,"childForceExpandWidth":False,"childForceExpandHeight":False}]},
   glyph_button("Complete",rect(anchorMin=[0.5,0],anchorMax=[0.5,0],pivot=[0.5,0],anchoredPosition=[0,64],sizeDelta=[600,120]),"✓","#8B5CF6",56),
  ], panel_h=720)
wardrobe["components"][0].update({"baseVisual":"Visual","completeButton":"Visual/Panel/Complete","itemGroupPrefab":"ui/story/ItemTab.json",
   "baseItemGroup":"Visual/Panel/Tabs","itemTypeIcons":["ui/story/icons/makeup.svg","ui/story/icons/dress.svg","ui/story/icons/hair.svg","ui/story/icons/skin.svg"]})
# the wardrobe's visible part is revealed behind the transition
wardrobe_children=wardrobe["children"]
wardrobe["children"]=[{"name":"Visual","rect":STRETCH,"children":wardrobe_children}]
for k in ["baseDummy","showPosition","centerPosition","hidePosition","itemNameText","leftButton","rightButton","baseItemScreen","showButton","hideButton","cardStrip"]:
    wardrobe["components"][0][k]="Visual/"+wardrobe["components"][0][k]

item_tab={"name":"ItemTab","rect":rect(sizeDelta=[176,136]),
  "components":[{"type":"ItemGroup","tabIcon":"Tab/Icon","tabButton":"Tab","selectedPosition":"Selected","unselectedPosition":"Unselected",
                 "selectedColor":"#8B5CF6","unselectedColor":"#2F2747"}],
  "children":[point("Selected",0,24),point("Unselected",0,0),
    {"name":"Tab","rect":rect(anchorMin=[0.5,0],anchorMax=[0.5,0],pivot=[0.5,0],anchoredPosition=[0,0],sizeDelta=[176,112]),
     "components":[sliced("#FFFFFF"),{"type":"Button"},{"type":"TapPunch"}],
     "children":[{"name":"Icon","rect":rect(sizeDelta=[72,72]),"components":[img("#FFFFFF",None,False)]}]}]}

import copy
SAY=json.load(open(ASSETS+"/SayDialog.json"))
MSG=json.load(open(ASSETS+"/MessageDialog.json"))
def say(name, shift):
    d=copy.deepcopy(SAY); d["name"]=name
    if shift: d["rect"]={"stretch":True,"offsetMin":[shift,0],"offsetMax":[shift,0]}
    return d
upper=copy.deepcopy(MSG); upper["name"]="UpperMessage"
param=copy.deepcopy(MSG); param["name"]="ParameterMessage"
param["rect"]={"anchorMin":[0.5,1],"anchorMax":[0.5,1],"pivot":[0.5,1],"anchoredPosition":[0,-380],"sizeDelta":[720,120]}

root={"name":"StoryObject","rect":STRETCH,
  "components":[{"type":"Flowchart"},{"type":"StoryController","storyStage":"Stage","flowchart":"","uIController":"UI"},
                {"type":"ThemeChange","palette":True}],
  "children":[
    {"name":"Background","rect":STRETCH,"components":[img("#15111F",raycast=False)]},
    {"name":"Stage","rect":STRETCH,
     "components":[{"type":"StoryStage","mainCharacterVisual":"Stage/Portraits/Heroine","portraitCanvas":"Stage/Portraits",
                    "backgroundImage":"Background","fadeDuration":0.5,"defaultPosition":"center"}],
     "children":[{"name":"Portraits","rect":STRETCH,"children":[heroine]}]},
    {"name":"UI","rect":STRETCH,
     "components":[{"type":"StoryUIController","baseContent":"UI/Content","menuDialog":"UI/Content/Menu",
        "leftDialog":"UI/Content/LeftDialog","rightDialog":"UI/Content/RightDialog","centerDialog":"UI/Content/CenterDialog",
        "parameterDialog":"UI/Content/ParameterMessage","upperDialog":"UI/Content/UpperMessage",
        "inputNameWindow":"UI/Content/InputName","diamondCountUI":"UI/Content/CounterHome/DiamondCounter",
        "storyMenu":"UI/Content/StoryMenu","selectItemScreen":"UI/Content/SelectItem","changeItemScreen":"UI/Content/Wardrobe","statsScreen":"UI/Content/Stats","endScreen":"UI/Content/End"}],
     "children":[{"name":"Content","rect":STRETCH,"children":[
        say("LeftDialog",-24), say("CenterDialog",0), say("RightDialog",24),
        menu,
        upper, param, story_menu, select_screen, wardrobe, input_window, stats, end, counter]}]}
  ]}


REFKEYS={"nameText","nameTab","previousSkinImage","button","cardStrip","content","frame","picture","pricePill","priceText","ownedMark","storyText","canvasGroup","clickArea","baseDialog","storyInputText","sayMode","thinkMode",
 "downPoint","diamondCountPosition","messageText","mainMask","portraitImage","backgroundImage","skinController","image",
 "diamondsCount","startTransform","baseMenu","showPosition","hidePosition","backButton","statsButton","itemsButton",
 "continueButton","inputField","textTransform","idleTextPosition","diamondTextPosition","cristalModeGO",
 "cristallsCountText","noManeyBlockGO","baseButtonGroupIdlePosition","baseButtonGroup","baseDummy","centerPosition",
 "itemNameText","leftButton","rightButton","baseItemScreen","showButton","hideButton","diamondCountShowPosition",
 "diamondCountHidePosition","buyButton","costText","blockBuy","selectButton","baseVisual","completeButton",
 "baseItemGroup","tabIcon","tabButton","selectedPosition","unselectedPosition","textComponent","placeholder","baseStats","closeButton","background","baseDiamondsInfo","adsButton","chapterTitle"}
LISTKEYS={"itemSlots","optionButtons"}
# components whose refs are already full paths from the prefab's root
FULL={"StoryUIController","StoryController","StoryStage"}
def fix(node, path, parent):
    for c in node.get("components",[]):
        if c["type"] in FULL: continue
        def full(p):
            if p=="@up": return parent
            if p=="": return path
            return path+"/"+p if path else p
        for k in list(c):
            if k in REFKEYS and isinstance(c[k],str): c[k]=full(c[k])
            if k in LISTKEYS: c[k]=[full(p) for p in c[k]]
    for ch in node.get("children",[]):
        fix(ch, (path+"/" if path else "")+ch["name"], path)
# the pieces also stand alone, for the tests and for screens that show one of them
import os
def fixed_piece(piece):
    p=copy.deepcopy(piece); fix(p,"",""); return p
for fname,piece in [("InputNameWindow",input_window),("StatsScreen",stats),("EndScreen",end),
                    ("StoryMenu",story_menu),("Heroine",heroine),("ItemTab",item_tab),
                    ("SelectItemScreen",select_screen),("ChangeItemScreen",wardrobe),("ItemCard",item_card)]:
    with open(os.path.join(ASSETS,fname+".json"),"w") as f:
        f.write(json.dumps(fixed_piece(piece), ensure_ascii=False, indent=1)+"\n")
# Inside the story object only: the in-story menu's theme button (the menu widens for it), and the
# stats and end screens and the wardrobe follow the theme's palette.
story_menu["rect"]["sizeDelta"]=[776,144]
for part in story_menu["children"]:
    if part["name"] in ("HidePosition","BaseMenu"):
        part["rect"]["anchoredPosition"]=[-560,0]
    if part["name"]=="BaseMenu":
        part["rect"]["sizeDelta"]=[704,120]
        buttons=part["children"]
        buttons.insert(3,{"name":"Theme","rect":rect(anchorMin=[0,0.5],anchorMax=[0,0.5],pivot=[0,0.5],anchoredPosition=[424,0],sizeDelta=[120,96]),
          "components":[img("#2F2747","ui/story/pill.svg"),{"type":"Button"},{"type":"TapPunch"},
                        {"type":"ThemeButton","image":"Icon","button":"","icon":["ui/themes/theme-icon-light.svg","ui/themes/theme-icon-dark.svg"]}],
          "children":[{"name":"Icon","rect":rect(sizeDelta=[64,64]),"components":[{"type":"Image","sprite":"ui/themes/theme-icon-dark.svg","raycastTarget":False}]}]})
for screen in (stats,end,wardrobe):
    screen["components"].append({"type":"ThemeChange","palette":True})
# every component's refs are local to its own node
for ch in root["children"]:
    fix(ch, ch["name"], "")
print(json.dumps(root, ensure_ascii=False, indent=1))

