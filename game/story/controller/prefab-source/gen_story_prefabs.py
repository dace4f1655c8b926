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
     "backgroundImage":"Shadow","itemSlots":["Makeup","Dress","Hair"],"skinController":"Skin"}],
  "children":[
    {"name":"PortraitAlpha","rect":rect(sizeDelta=[0,0]),"components":[img("#FFFFFF00",raycast=False)]},
    {"name":"Shadow","rect":{"stretch":True,"offsetMin":[0,-8],"offsetMax":[0,-8]},
     "components":[{"type":"Image","color":"#00000059","raycastTarget":False,"preserveAspect":True}]},
    {"name":"Skin","rect":STRETCH,"components":[{"type":"Image","color":"#FFFFFF00","raycastTarget":False,"preserveAspect":True},{"type":"CharacterSkin","image":""}]},
  ]+[{"name":n,"rect":STRETCH,"components":[{"type":"Image","color":"#FFFFFF00","raycastTarget":False,"preserveAspect":True},{"type":"ItemSlot","image":"","itemType":n}]} for n in ["Makeup","Dress","Hair"]]}

menu_buttons=[pill_button(f"Option{i}", rect(sizeDelta=[984,120]), "", "#2F2747", 38, "Noto Sans") for i in range(6)]
for b in menu_buttons:
    b["active"]=False
    b["components"].append({"type":"LayoutElement","preferredHeight":120})
    b["children"][0]["components"][0]["bold"]=False
    b["children"][0]["rect"]={"stretch":True,"offsetMin":[48,0],"offsetMax":[-48,0]}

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

end=stats_card("End",[{"name":"Background","rect":STRETCH,"components":[{"type":"Image","color":"#FFFFFF"}]}],card_h=640,comp="EndScreen",
   comp_fields={"diamondsForComplete":3,"diamondsForReward":3,"baseDiamondsInfo":"Card/DiamondsInfo","diamondsCount":"Card/DiamondsInfo/Count",
                "adsButton":"Card/Ads","backgroundImage":"Background"})
card=end["children"][2]
card["children"][1]["rect"]={"stretch":True,"offsetMin":[48,410],"offsetMax":[-48,-230]}
end["components"][0]["chapterTitle"]="Card/ChapterTitle"
card["children"].insert(1,{"name":"ChapterTitle","rect":{"anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"anchoredPosition":[0,-132],"sizeDelta":[-96,80]},
   "components":[text(44,"#F3EFFF",bold=True,wrap=False)]})
card["children"]+= [
  {"name":"DiamondsInfo","rect":rect(anchorMin=[0.5,0],anchorMax=[0.5,0],pivot=[0.5,0],anchoredPosition=[0,232],sizeDelta=[720,120]),
   "children":[
     {"name":"Icon","rect":rect(anchorMin=[0,0.5],anchorMax=[0,0.5],pivot=[0,0.5],anchoredPosition=[40,0],sizeDelta=[96,96]),
      "components":[img("#FFFFFF","ui/story/diamond.svg",False)]},
     {"name":"Count","rect":{"stretch":True,"offsetMin":[160,0],"offsetMax":[0,0]},
      "components":[text(72,"#4CCFFF","MiddleLeft",True,wrap=False,t="0 (+3)")]}]},
  dict(pill_button("Ads",rect(anchorMin=[0.5,0],anchorMax=[0.5,0],pivot=[0.5,0],anchoredPosition=[0,176],sizeDelta=[480,96]),"▶ +3","#2F2747",38),active=False),
  pill_button("Close",rect(anchorMin=[0.5,0],anchorMax=[0.5,0],pivot=[0.5,0],anchoredPosition=[0,64],sizeDelta=[720,120]),"→","#8B5CF6",56),
]
# the end screen's rows sit between the title and the diamonds: its card grows upwards from there
end["children"][2]["rect"]["pivot"]=[0.5,0]
end["children"][2]["rect"]["anchoredPosition"]=[0,-480]
end["children"][2]["rect"]["anchorMin"]=[0.5,0.5]
end["children"][2]["rect"]["anchorMax"]=[0.5,0.5]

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
  "components":[{"type":"Flowchart"},{"type":"StoryController","storyStage":"Stage","flowchart":"","uIController":"UI"}],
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
        "storyMenu":"UI/Content/StoryMenu","statsScreen":"UI/Content/Stats","endScreen":"UI/Content/End"}],
     "children":[{"name":"Content","rect":STRETCH,"children":[
        say("LeftDialog",-24), say("CenterDialog",0), say("RightDialog",24),
        {"name":"Menu","rect":rect(sizeDelta=[984,864]),
         "components":[{"type":"MenuDialog","optionButtonCount":6},
                       {"type":"VerticalLayoutGroup","spacing":24,"childAlignment":"MiddleCenter",
                        "childControlWidth":True,"childControlHeight":True,"childForceExpandWidth":True,"childForceExpandHeight":False},
                       {"type":"MenuDialogWidgets","optionButtons":[f"Option{i}" for i in range(6)]}],
         "children":menu_buttons},
        upper, param, counter, story_menu, input_window, stats, end]}]}
  ]}


REFKEYS={"nameText","storyText","canvasGroup","clickArea","baseDialog","storyInputText","sayMode","thinkMode",
 "downPoint","diamondCountPosition","messageText","mainMask","portraitImage","backgroundImage","skinController","image",
 "diamondsCount","startTransform","baseMenu","showPosition","hidePosition","backButton","statsButton","itemsButton",
 "continueButton","inputField","textComponent","placeholder","baseStats","closeButton","background","baseDiamondsInfo","adsButton","chapterTitle"}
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
                    ("StoryMenu",story_menu),("Heroine",heroine)]:
    with open(os.path.join(ASSETS,fname+".json"),"w") as f:
        f.write(json.dumps(fixed_piece(piece), ensure_ascii=False, indent=1)+"\n")
# every component's refs are local to its own node
for ch in root["children"]:
    fix(ch, ch["name"], "")
print(json.dumps(root, ensure_ascii=False, indent=1))

