"""The Night Archive: season 1 (The Night Shift, Loose Pages, Over the Rooftops), season 2 (The
Stopped Clock, The First Promise, A Page With Your Name). The story is still being written: its
last chapter ends on what comes next."""

from chapter import Chapter, L

ART = "art/stories/night-archive"
ITEMS = L("stories/night-archive/items.EN.json", "stories/night-archive/items.RU.json")
STREET, HALL, STACKS = f"{ART}/backgrounds/street.svg", f"{ART}/backgrounds/hall.svg", f"{ART}/backgrounds/stacks.svg"
TOWER, VAULT, DAWN = f"{ART}/backgrounds/clocktower.svg", f"{ART}/backgrounds/vault.svg", f"{ART}/end.svg"
BINDERY, ROOFS, BRIDGE = (f"{ART}/backgrounds/bindery.svg", f"{ART}/backgrounds/rooftops.svg",
                          f"{ART}/backgrounds/bridge.svg")
NIGHT_THEME, CHASE_THEME, DAWN_THEME = ("audio/night-archive-stacks.ogg", "audio/night-archive-clocktower.ogg",
                                        "audio/night-archive-dawn.ogg")

COURAGE = L("Courage", "Смелость")
INSIGHT = L("Insight", "Проницательность")
TRUST = L("Ilian's trust", "Доверие Илиана")


def item(kind, iid):
    return f"item_{kind}_{iid}"


def new_chapter(name, title):
    c = Chapter(name, title)
    c.variable("heroName", "text", L("Vera", "Вера"))
    c.variable("courage", "integer", 0)
    c.variable("insight", "integer", 0)
    c.variable("trust", "integer", 0)
    c.variable("keptKey", "integer", 0)
    # Hidden stats that later chapters read: what she learnt of Odile's card, whether Tam is a
    # friend, whether she found Ilian's sister's promise.
    c.variable("knowsOdile", "integer", 0)
    c.variable("tamFriend", "integer", 0)
    c.variable("sister", "integer", 0)
    c.character("heroine", L("You", "Вы"), "#E0A0FF")
    c.character("ilian", L("Ilian", "Илиан"), "#7FD1C7")
    c.character("odile", L("Odile", "Одиль"), "#F4B63E")
    c.character("tam", L("Tam", "Тэм"), "#FF8A7A")
    c.character("corvin", L("Mayor Corvin", "Мэр Корвин"), "#B3AAC7")
    return c


def prelude(c, background, music, guard_restore=False):
    """The loading handshake: nothing runs before the story is loaded, and a restored chapter
    resumes at its save point instead of retelling the opening."""
    c.block("Start", "Loading and set-up")
    c.wait_for_loaded()
    c.background(background, 0)
    c.stats("heroName", [(COURAGE, "courage", True), (INSIGHT, "insight", True), (TRUST, "trust", True),
                         (L("Brass key", "Латунный ключ"), "keptKey", False),
                         (L("Odile's card", "Карточка Одиль"), "knowsOdile", False),
                         (L("Tam", "Тэм"), "tamFriend", False),
                         (L("The sister's promise", "Обещание сестры"), "sister", False)])
    c.emotion("Normal")
    c.show_heroine()
    c.music(music)
    if guard_restore:
        c.stop_if_restored()
    c.story_loaded()
    c.jump("Opening")
    c.block("Opening", "The chapter opens")


def chapter1():
    c = new_chapter("night-archive-s1e1", L("The Night Shift", "Ночная смена"))
    prelude(c, STREET, NIGHT_THEME)
    c.middle(L("Vessa · a quarter to midnight", "Весса · без четверти полночь"),
             L("The city goes to bed early. Only the lamps on Quill Street stay awake — and the tall dark "
               "building at its end, whose windows light up when every other window goes out.",
               "Город ложится спать рано. Не спят только фонари на Перьевой улице — и высокое тёмное здание "
               "в её конце, чьи окна зажигаются, когда гаснут все остальные."))
    c.say(L("The advertisement had been folded into your last library book, as if someone knew you would "
            "open it: {i}Night archivist wanted. Must fear neither the dark nor the truth. Apply at midnight.{/i}",
            "Объявление лежало сложенным в последней библиотечной книге, будто кто-то знал, что вы её откроете: "
            "{i}Требуется ночной архивариус. Не бояться ни темноты, ни правды. Приходить в полночь.{/i}"))
    c.emotion("Confused")
    c.say(L("You have read it eleven times. You have come anyway.",
            "Вы перечитали его одиннадцать раз. И всё равно пришли."))
    c.emotion("Normal")
    c.say(L("Beside the door, a brass plate asks for a name. Under it hang a card and a pencil on a chain.",
            "У двери латунная табличка просит назвать имя. Под ней на цепочке висят карточка и карандаш."))
    c.input_name(L("Your name", "Ваше имя"), "heroName")
    c.say(L("You write {$heroName} and push the card through the slot. Somewhere deep inside, a bell rings once.",
            "Вы пишете «{$heroName}» и просовываете карточку в щель. Где-то в глубине здания один раз звенит колокольчик."))
    c.say(L("In the dark glass of the door a reflection looks back at you. Is that really how you look tonight?",
            "Из тёмного стекла двери на вас смотрит отражение. Неужели сегодня вы выглядите именно так?"))
    c.init_person(L("Who is standing at the door?", "Кто стоит у двери?"), ITEMS,
                  [item("Makeup", "rosy"), item("Dress", "coat"), item("Hair", "waves")])
    c.jump("Door")

    c.block("Door", "At the archive door")
    c.save_point("door", L("At the archive door", "У дверей архива"))
    c.background(STREET, 0)
    c.emotion("Normal")
    c.say(L("Nothing happens. The echo fades. To your left a narrow side door stands ajar, a thread of warm "
            "light along its edge.",
            "Ничего не происходит. Эхо затихает. Слева приоткрыта узкая боковая дверь, и по её краю тянется "
            "тёплая полоска света."))
    c.say(L("The door waits. So does the night.", "Дверь ждёт. Ночь тоже."))
    c.menu(L("Knock again, firmly", "Постучать ещё раз, громко"), "Knock")
    c.menu(L("Slip in through the side door", "Проскользнуть в боковую дверь"), "SideDoor")
    c.paid_menu(20, L("Read the words scratched under the plate", "Прочесть слова, нацарапанные под табличкой"),
                "Password")

    c.block("Password", "The words under the plate")
    c.change(INSIGHT, "insight", 2)
    c.say(L("Under the brass plate, so faint you have to tilt your head, someone has scratched: "
            "{i}Say what you are afraid of, and the door will know you mean it.{/i}",
            "Под латунной табличкой, так бледно, что приходится наклонить голову, кто-то нацарапал: "
            "{i}Назови, чего боишься, и дверь поймёт, что ты всерьёз.{/i}"))
    c.emotion("determined")
    c.say(L("“Forgetting,” you whisper. “I'm afraid of forgetting.” The lock turns by itself.",
            "— Забыть, — шепчете вы. — Я боюсь забыть. Замок поворачивается сам."))
    c.say(L("That door hasn't opened for anyone in nine years. Who told you the words?",
            "Эта дверь девять лет никому не открывалась. Кто сказал вам слова?"), "ilian")
    c.say(L("The young man on the threshold has ink on two fingers and looks at you as if you were a riddle. "
            "Ilian Marr, senior archivist. He lets you in without another question.",
            "У молодого человека на пороге чернила на двух пальцах, и он смотрит на вас как на загадку. "
            "Илиан Марр, старший архивариус. Он впускает вас без лишних вопросов."))
    c.change(TRUST, "trust", 1)
    c.jump("Hall")

    c.block("Knock", "The front door")
    c.change(COURAGE, "courage", 1)
    c.say(L("You knock three times, loud enough to wake the street. The door swings open before your hand drops.",
            "Вы стучите три раза — так, что могла бы проснуться вся улица. Дверь распахивается прежде, чем вы "
            "опускаете руку."))
    c.emotion("Surprised")
    c.say(L("Midnight means midnight, not a minute after. You must be {$heroName}.",
            "Полночь — это полночь, а не минутой позже. Вы, должно быть, {$heroName}."), "ilian")
    c.say(L("The man in the doorway is young, tired-eyed and very neatly dressed, with ink on two fingers "
            "of his left hand.",
            "Мужчина на пороге молод, у него усталые глаза, безупречный костюм и чернила на двух пальцах левой руки."))
    c.say(L("Ilian Marr, senior archivist. Come in, before the night notices you.",
            "Илиан Марр, старший архивариус. Входите, пока ночь вас не заметила."), "ilian")
    c.jump("Hall")

    c.block("SideDoor", "The side door")
    c.change(INSIGHT, "insight", 1)
    c.say(L("The side door opens onto a corridor that smells of paper and candle smoke. You have taken three "
            "steps when a lamp is lifted right in front of your face.",
            "За боковой дверью — коридор, пахнущий бумагой и свечным дымом. Вы успеваете сделать три шага, "
            "и прямо перед вашим лицом поднимается лампа."))
    c.emotion("Surprised")
    c.say(L("Most applicants use the front door. The ones who don't usually work for someone else.",
            "Обычно соискатели входят через парадную дверь. Те, кто нет, как правило, работают на кого-то ещё."),
          "ilian")
    c.say(L("He studies you for a long moment, then lowers the lamp.",
            "Он долго вас разглядывает, потом опускает лампу."))
    c.say(L("…You're {$heroName}. The bell said so. I'm Ilian Marr. Don't touch anything yet.",
            "…Вы {$heroName}. Колокольчик так сказал. Я Илиан Марр. Пока ничего не трогайте."), "ilian")
    c.jump("Hall")

    c.block("Hall", "The great hall")
    c.save_point("hall", L("The great hall", "Большой зал"))
    c.background(HALL, 1)
    c.emotion("Normal")
    c.say(L("The great hall rises higher than the building could possibly be. Shelves climb into darkness; "
            "in the arched window hangs a moon that is not quite the city's moon.",
            "Большой зал уходит вверх выше, чем может быть само здание. Полки теряются в темноте; в арочном "
            "окне висит луна — не совсем та, что над городом."))
    c.say(L("Don't let Ilian frighten you, dear. Mostly he frightens himself.",
            "Не позволяйте Илиану вас пугать, дорогая. Чаще всего он пугает самого себя."), "odile")
    c.say(L("A small woman in a velvet shawl rides a library ladder down its rail like a tram.",
            "Маленькая женщина в бархатной шали съезжает по рельсу на библиотечной лестнице, как на трамвае."))
    c.say(L("I'm Odile, the Curator. Every promise made in Vessa writes itself here, the moment it is made. "
            "We keep them. We never read them without cause.",
            "Я Одиль, хранительница. Каждое обещание, данное в Вессе, само записывается здесь в ту же минуту. "
            "Мы их храним. И никогда не читаем без причины."), "odile")
    c.emotion("Smile")
    c.say(L("Here. Archivists work in the dark, so they ought to shine a little.",
            "Вот. Архивариусы работают в темноте, так что им положено немного сиять."), "odile")
    c.say(L("She dabs something cool and glittering on your cheekbones: star dust, from a jar labelled in a "
            "hand you cannot read.",
            "Она касается ваших скул чем-то прохладным и искрящимся — звёздной пылью из баночки с подписью, "
            "которую вам не прочесть."))
    c.unlock(ITEMS, [item("Makeup", "starlight")])
    c.upper(L("New look unlocked: Starlight makeup", "Новый образ: звёздный макияж"))
    c.say(L("On her tray there is more: a little pot of ink-blue liner, far too fine to be free.",
            "На подносе есть и другое: баночка чернильно-синей подводки, слишком красивой, чтобы достаться даром."))
    c.select_item(L("Choose your makeup for the night", "Выберите макияж на эту ночь"), ITEMS,
                  [item("Makeup", "rosy"), item("Makeup", "starlight"), item("Makeup", "inkwell")],
                  [item("Makeup", "starlight")])
    c.say(L("She does that to everyone she likes. It took her three years with me.",
            "Она так делает со всеми, кто ей нравится. Со мной у неё ушло три года."), "ilian")
    c.jump("Stacks")

    c.block("Stacks", "In the stacks")
    c.save_point("stacks", L("In the stacks", "Среди стеллажей"))
    c.background(STACKS, 1)
    c.emotion("Normal")
    c.say(L("Your first task is simple: wheel a trolley of returned promises to the stacks and shelve them by "
            "date. The corridor runs on and on, towards a light that never comes closer.",
            "Первое задание простое: отвезти тележку возвращённых обещаний к стеллажам и расставить их по датам. "
            "Коридор тянется и тянется к свету, который не становится ближе."))
    c.say(L("Halfway down, a page tears itself out of a book on your trolley and flutters away like a moth.",
            "На полпути страница вырывается из книги на тележке и улетает, как мотылёк."))
    c.emotion("Surprised")
    c.menu(L("Chase the page", "Догнать страницу"), "Chase")
    c.menu(L("Look at the book it came from", "Посмотреть, из какой она книги"), "Book")

    c.block("Chase", "After the page")
    c.change(COURAGE, "courage", 1)
    c.say(L("You run. The page dodges between the shelves, brushes your fingertips and slips into a gap behind "
            "the last bookcase. When you reach in, you find not the page but a little drawer.",
            "Вы бежите. Страница петляет между полками, задевает ваши пальцы и ныряет в щель за последним "
            "стеллажом. Вы тянетесь следом — и нащупываете не страницу, а маленький ящик."))
    c.jump("Drawer")

    c.block("Book", "The torn book")
    c.change(INSIGHT, "insight", 1)
    c.say(L("You hold the book up to the lamp. A promise is missing from the middle: {i}Corvin, Mayor of Vessa, "
            "promises…{/i} — and then only a torn edge.",
            "Вы подносите книгу к лампе. Из середины вырвано обещание: {i}Корвин, мэр Вессы, обещает…{/i} — "
            "а дальше только рваный край."))
    c.say(L("You follow the draught the page rode on, to a gap behind the last bookcase. In it is a little drawer.",
            "Вы идёте по сквозняку, на котором улетела страница, к щели за последним стеллажом. В ней — маленький ящик."))
    c.jump("Drawer")

    c.block("Drawer", "The hidden drawer")
    c.save_point("drawer", L("The hidden drawer", "Потайной ящик"))
    c.background(STACKS, 0)
    c.say(L("Inside lies a brass key, warm as if someone had only just let go of it, and a card in faded ink: "
            "{i}Don't let him have it.{/i}",
            "Внутри лежит латунный ключ, тёплый, будто его только что выпустили из рук, и карточка с выцветшей "
            "надписью: {i}Не отдавай ему.{/i}"))
    c.emotion("determined")
    c.say(L("Footsteps. Ilian's lamp is coming down the corridor.",
            "Шаги. По коридору приближается лампа Илиана."))
    c.say(L("{$heroName}? You've gone very quiet. Did the stacks eat you?",
            "{$heroName}? Вы что-то притихли. Вас съели стеллажи?"), "ilian")
    c.menu(L("Hide the key in your pocket", "Спрятать ключ в карман"), "KeepKey")
    c.menu(L("Show Ilian what you found", "Показать находку Илиану"), "GiveKey")
    c.paid_menu(12, L("Turn the card over first", "Сначала перевернуть карточку"), "CardBack")

    c.block("CardBack", "The back of the card")
    c.set("knowsOdile", "=", 1)
    c.change(INSIGHT, "insight", 1)
    c.emotion("Surprised")
    c.say(L("On the back, in the same faded ink, a single looped letter: {i}O.{/i} The same loop as on the "
            "jar of star dust.",
            "На обороте теми же выцветшими чернилами — одна буква с петелькой: {i}О.{/i} Та же петелька, "
            "что на баночке со звёздной пылью."))
    c.say(L("Odile wrote this. Whoever “he” is, she was afraid of him.",
            "Это написала Одиль. Кем бы ни был «он», она его боялась."))
    c.emotion("determined")
    c.say(L("Ilian's lamp is almost here. Decide.", "Лампа Илиана уже совсем близко. Решайте."))
    c.menu(L("Hide the key in your pocket", "Спрятать ключ в карман"), "KeepKey")
    c.menu(L("Show Ilian what you found", "Показать находку Илиану"), "GiveKey")

    c.block("KeepKey", "The key stays hidden")
    c.set("keptKey", "=", 1)
    c.change(INSIGHT, "insight", 1)
    c.say(L("The key slides into your pocket. It hums against your hip like a cat that has decided to trust you.",
            "Ключ скользит в карман и тихо гудит у бедра, как кошка, решившая вам довериться."))
    c.say(L("“Nothing,” you say. “Just a page that got away.”",
            "— Ничего, — говорите вы. — Просто страница сбежала."))
    c.say(L("They do that lately. More of them every night.",
            "В последнее время они это делают. С каждой ночью всё чаще."), "ilian")
    c.jump("Dawn")

    c.block("GiveKey", "The key is shown")
    c.set("keptKey", "=", 0)
    c.change(TRUST, "trust", 2)
    c.say(L("You hold out your palm. Ilian goes still, the way people do near something precious or dangerous.",
            "Вы протягиваете ладонь. Илиан замирает, как замирают рядом с чем-то драгоценным или опасным."))
    c.say(L("That's… Odile's old vault key. It was lost before I ever came here.",
            "Это же… старый ключ Одиль от хранилища. Он пропал ещё до того, как я сюда пришёл."), "ilian")
    c.say(L("He reads the card. For a moment his face is not tired at all, only hurt.",
            "Он читает карточку. На мгновение на его лице нет усталости — только обида."))
    c.say(L("“Him.” She means me, I suppose. Thank you for not hiding it. Hardly anyone here tells me anything.",
            "«Ему». Наверное, это обо мне. Спасибо, что не спрятали. Здесь мне почти ничего не рассказывают."),
          "ilian")
    c.say(L("He tucks the key into his waistcoat pocket, carefully, as if it might bruise.",
            "Он осторожно убирает ключ в карман жилета, будто тот может ушибиться."))
    c.jump("Dawn")

    c.block("Dawn", "Before dawn")
    c.save_point("dawn", L("Before dawn", "Перед рассветом"))
    c.background(HALL, 1)
    c.emotion("Smile")
    c.say(L("The night runs out faster than you expected. When the moon in the window pales, Odile rings a "
            "handbell and the shelves settle like sleeping birds.",
            "Ночь заканчивается быстрее, чем вы ожидали. Когда луна в окне бледнеет, Одиль звонит в колокольчик, "
            "и полки затихают, как уснувшие птицы."))
    c.say(L("Ilian is already at the window, watching the roofs turn grey. There is room on the sill for two.",
            "Илиан уже стоит у окна и смотрит, как сереют крыши. На подоконнике хватит места двоим."))
    c.menu(L("Say goodnight and go home", "Попрощаться и пойти домой"), "Goodnight")
    c.paid_menu(60, L("Stay and watch the sunrise with Ilian", "Остаться и встретить рассвет с Илианом"), "Sunrise")

    c.block("Sunrise", "The sunrise with Ilian")
    c.save_point("sunrise", L("The sunrise with Ilian", "Рассвет с Илианом"))
    c.background(DAWN, 1.5)
    c.change(TRUST, "trust", 2)
    c.emotion("Smile")
    c.say(L("You sit on the sill with your knees almost touching. The sun comes up over Vessa in thin gold lines, "
            "one roof at a time.",
            "Вы садитесь на подоконник, почти касаясь друг друга коленями. Солнце поднимается над Вессой тонкими "
            "золотыми линиями, крыша за крышей."))
    c.say(L("I've watched this alone for three years. It's better with someone who doesn't talk through it.",
            "Я три года смотрю на это один. С тем, кто не болтает, гораздо лучше."), "ilian")
    c.say(L("You don't talk. Neither does he. It is the best conversation you have had in months.",
            "Вы молчите. Он тоже. Это лучший разговор за последние месяцы."))
    c.jump("Goodnight")

    c.block("Goodnight", "Going home")
    c.save_point("home", L("Going home", "Домой"))
    c.background(HALL, 0.6)
    c.emotion("Normal")
    c.say(L("Well done for a first night, {$heroName}. Come back tomorrow at midnight. And if a page flies, "
            "don't lose sight of it: a promise that leaves the Archive is one somebody means to break.",
            "Для первой ночи — отлично, {$heroName}. Приходите завтра в полночь. И если страница улетит, не "
            "упускайте её из виду: обещание, покинувшее Архив, кто-то собирается нарушить."), "odile")
    c.if_("keptKey", "==", 1)
    c.say(L("On the way home the key grows warm again, as if it had heard her.",
            "По дороге домой ключ снова теплеет, будто расслышал её слова."))
    c.else_()
    c.say(L("On the way home you keep thinking of Ilian's face when he read the card.",
            "По дороге домой вы всё вспоминаете лицо Илиана, когда он читал карточку."))
    c.end()
    c.middle(L("Morning", "Утро"),
             L("Across the city the bells ring seven. In the Archive one more page tears loose, and nobody sees it go.",
               "По всему городу колокола бьют семь. В Архиве вырывается ещё одна страница, и никто не видит, куда она летит."))
    c.complete()
    return c


def chapter2():
    c = new_chapter("night-archive-s1e2", L("Loose Pages", "Потерянные страницы"))
    prelude(c, STREET, NIGHT_THEME)
    c.middle(L("The second night", "Вторая ночь"),
             L("Rain has washed Quill Street clean. The puddles hold the lamps upside down.",
               "Дождь отмыл Перьевую улицу. В лужах фонари стоят вверх ногами."))
    c.if_("keptKey", "==", 1)
    c.say(L("The brass key has not cooled all day. You wear it on a ribbon under your collar now.",
            "Латунный ключ не остывал весь день. Теперь вы носите его на ленте под воротником."))
    c.else_()
    c.say(L("You wonder whether Ilian has shown Odile the key. He did not look like a man who would.",
            "Вы гадаете, показал ли Илиан ключ Одиль. Он не был похож на человека, который покажет."))
    c.end()
    c.jump("Steps")

    c.block("Steps", "A boy with a satchel")
    c.save_point("steps", L("A boy with a satchel", "Мальчишка с сумкой"))
    c.background(STREET, 0)
    c.emotion("Normal")
    c.say(L("On the Archive steps a boy in an enormous cap is stuffing something white into a satchel. A page. "
            "Several pages.",
            "На ступенях Архива мальчишка в огромной кепке запихивает в сумку что-то белое. Страницу. Несколько страниц."))
    c.say(L("Oi! It's not stealing if they fly to you!", "Эй! Это не воровство, если они сами к тебе прилетают!"), "tam")
    c.emotion("Surprised")
    c.menu(L("Grab the satchel", "Схватить сумку"), "Grab")
    c.menu(L("Ask him who buys the pages", "Спросить, кто покупает страницы"), "Ask")
    c.paid_menu(10, L("Buy the pages from him yourself", "Выкупить у него страницы"), "Buy")

    c.block("Buy", "A fair price")
    c.set("tamFriend", "=", 1)
    c.change(INSIGHT, "insight", 1)
    c.emotion("Smile")
    c.say(L("You count coins into his palm until his eyes go round. He hands over the satchel, then, after a "
            "moment's thought, the cap as well.",
            "Вы отсчитываете монеты ему в ладонь, пока у него не округляются глаза. Он отдаёт сумку, а потом, "
            "подумав, ещё и кепку."))
    c.say(L("You pay better than the grey gentleman. He takes them up the clocktower, he does. I'm Tam. "
            "If you ever need the roofs, ask for me.",
            "Ты платишь лучше того серого господина. Он их на часовую башню носит, вот. Я Тэм. Если понадобятся "
            "крыши — спроси меня."), "tam")
    c.jump("Inside")

    c.block("Grab", "A torn satchel")
    c.change(COURAGE, "courage", 1)
    c.say(L("You catch the strap. The satchel rips, and the pages burst out like pigeons, straight up, towards "
            "the clocktower above the roofs.",
            "Вы хватаете ремень. Сумка рвётся, и страницы вылетают, как голуби, — прямо вверх, к часовой башне "
            "над крышами."))
    c.say(L("Now look what you've done! He pays a silver a page, he does!",
            "Ну вот, смотри, что ты наделала! Он же по серебрушке за страницу платит!"), "tam")
    c.say(L("“Who does?” But the boy is already gone round the corner.",
            "— Кто платит? — Но мальчишка уже скрылся за углом."))
    c.jump("Inside")

    c.block("Ask", "A polite question")
    c.change(INSIGHT, "insight", 1)
    c.say(L("You crouch to his height and ask, very politely, who pays for lost promises.",
            "Вы присаживаетесь, чтобы быть с ним одного роста, и очень вежливо спрашиваете, кто платит за потерянные обещания."))
    c.say(L("A gentleman in a grey coat. A silver a page. He takes them up the clocktower — I seen him.",
            "Господин в сером пальто. Серебрушка за страницу. Он носит их на часовую башню, я видел."), "tam")
    c.say(L("Don't tell the lady in the shawl. She gives me biscuits.",
            "Только не говори даме в шали. Она мне печенье даёт."), "tam")
    c.jump("Inside")

    c.block("Inside", "Back in the hall")
    c.save_point("inside", L("Back in the hall", "Снова в зале"))
    c.background(HALL, 1)
    c.emotion("Normal")
    c.say(L("Inside, Odile is counting shelves under her breath. Ilian is writing a list that is already two pages long.",
            "Внутри Одиль вполголоса пересчитывает полки. Илиан пишет список, который уже занимает две страницы."))
    c.say(L("Forty-one promises gone since the new moon. All of them made to the city. Bridges, wells, winter coal.",
            "Сорок одно обещание пропало с новолуния. Все даны городу. Мосты, колодцы, уголь на зиму."), "ilian")
    c.say(L("“A man in grey buys them,” you say. “And takes them up the clocktower.”",
            "— Их скупает человек в сером, — говорите вы. — И уносит на часовую башню."))
    c.if_("trust", ">=", 2)
    c.say(L("Then I'm coming with you. Don't argue: you trusted me with the key. Let me earn it.",
            "Тогда я иду с вами. Не спорьте: вы доверили мне ключ. Позвольте это заслужить."), "ilian")
    c.say(L("On the stairs he tells you, quickly and quietly, that his sister once made a promise to the Mayor's "
            "office. The promise vanished from the Archive, and so did the house it had been made for.",
            "На лестнице он быстро и тихо рассказывает, что его сестра когда-то получила обещание от мэрии. "
            "Обещание исчезло из Архива — а вместе с ним и дом, ради которого оно было дано."))
    c.change(TRUST, "trust", 1)
    c.else_()
    c.say(L("The clocktower is sealed. Odile will tell you it's none of our business.",
            "Часовая башня закрыта. Одиль скажет, что это не наше дело."), "ilian")
    c.say(L("He doesn't look at you. You have the feeling he is keeping something, just as you are.",
            "Он не смотрит на вас. Кажется, он что-то скрывает — так же, как и вы."))
    c.end()
    c.if_("knowsOdile", "==", 1)
    c.say(L("At the top of Ilian's list, in Odile's looped hand: {i}the clocktower?{/i} The same loop as on the card.",
            "Вверху списка Илиана рукой Одиль, с той же петелькой: {i}часовая башня?{/i} Как на карточке."))
    c.end()
    c.say(L("The clocktower… Not tonight: the night is nearly spent. Take those pages to the bindery first. "
            "Pages remember who last held them.",
            "Часовая башня… Не сегодня: ночь почти кончилась. Сначала отнесите страницы в переплётную. Страницы "
            "помнят, кто держал их последним."), "odile")
    c.jump("Bindery")

    c.block("Bindery", "In the bindery")
    c.save_point("bindery", L("In the bindery", "В переплётной"))
    c.background(BINDERY, 1)
    c.emotion("Normal")
    c.say(L("The bindery smells of glue and warm wax. You lay the loose pages on the long table, and Ilian "
            "holds a lamp so close that the paper turns gold.",
            "В переплётной пахнет клеем и тёплым воском. Вы раскладываете страницы на длинном столе, а Илиан "
            "держит лампу так близко, что бумага становится золотой."))
    c.say(L("Every page carries the same red seal: a bridge between two towers. The seal of the Mayor of Vessa.",
            "На каждой странице одна и та же красная печать: мост между двумя башнями. Печать мэра Вессы."))
    c.emotion("Surprised")
    c.say(L("These are all his promises. Why would a man steal his own promises?",
            "Это всё его обещания. Зачем человеку красть собственные обещания?"), "ilian")
    c.say(L("One page lies apart from the others, folded small, as if someone had hidden it in a pocket for years.",
            "Одна страница лежит отдельно, сложенная в маленький квадрат, будто её годами прятали в кармане."))
    c.say(L("Ilian looks at you: your call.", "Илиан смотрит на вас: решать вам."))
    c.menu(L("Mend the torn pages", "Подклеить порванные страницы"), "Mend")
    c.menu(L("Ask Ilian what the seal means to him", "Спросить Илиана, что для него значит печать"), "Seal")
    c.paid_menu(25, L("Unfold the hidden page", "Развернуть спрятанную страницу"), "Sister")

    c.block("Mend", "Mending")
    c.change(INSIGHT, "insight", 1)
    c.say(L("You mend the pages one by one. As the glue dries, the words on them flicker, trying to come true "
            "and failing. Somewhere they are still being broken.",
            "Вы подклеиваете страницы одну за другой. Пока сохнет клей, слова на них мерцают, пытаясь сбыться, "
            "и гаснут. Где-то их всё ещё нарушают."))
    c.jump("NightEnds")

    c.block("Seal", "The seal")
    c.change(TRUST, "trust", 1)
    c.emotion("Sad")
    c.say(L("He is quiet so long you think he will not answer.", "Он молчит так долго, что вам кажется — не ответит."))
    c.say(L("My family had a page with that seal once. Then we didn't. That's all. …Thank you for asking, "
            "instead of guessing.",
            "Когда-то у моей семьи была страница с этой печатью. Потом не стало. Вот и всё. …Спасибо, что спросили, "
            "а не стали гадать."), "ilian")
    c.jump("NightEnds")

    c.block("Sister", "The hidden page")
    c.set("sister", "=", 1)
    c.change(TRUST, "trust", 2)
    c.emotion("Sad")
    c.say(L("You unfold it. {i}The Mayor of Vessa promises Lena Marr a house on Lantern Lane, to keep, for as long "
            "as she lives.{/i} The ink is smudged where someone once cried on it.",
            "Вы разворачиваете её. {i}Мэр Вессы обещает Лене Марр дом на Фонарном переулке — навсегда, пока она "
            "жива.{/i} Чернила размыты там, где на них когда-то плакали."))
    c.say(L("Lena. My sister. They took the house the winter this page disappeared. She left the city.",
            "Лена. Моя сестра. Дом отняли той зимой, когда пропала эта страница. Она уехала из города."), "ilian")
    c.say(L("He holds the page as carefully as he held the key. “If the promise comes back,” he says, “maybe so "
            "does she.”",
            "Он держит страницу так же бережно, как держал ключ. — Если обещание вернётся, — говорит он, — может, "
            "вернётся и она."))
    c.jump("NightEnds")

    c.block("NightEnds", "The night ends")
    c.save_point("nightends", L("The night ends", "Ночь кончается"))
    c.background(STREET, 1)
    c.emotion("determined")
    c.say(L("Dawn comes grey over Quill Street. Above the roofs the clocktower shows a quarter to three, though "
            "it is nearly six.",
            "Над Перьевой улицей встаёт серый рассвет. Часы на башне над крышами показывают без четверти три, хотя "
            "уже почти шесть."))
    c.if_("tamFriend", "==", 1)
    c.say(L("On a chimney a boy in an enormous cap waves at you, points at the tower, and holds up one finger: "
            "tomorrow.",
            "На трубе мальчишка в огромной кепке машет вам, показывает на башню и поднимает один палец: завтра."))
    c.else_()
    c.say(L("Somewhere on the roofs a boy whistles, and a flock of white pages rises towards the tower.",
            "Где-то на крышах свистит мальчишка, и стайка белых страниц поднимается к башне."))
    c.end()
    c.upper(L("Next: Over the Rooftops", "Дальше: «По крышам»"), 3)
    c.complete()
    return c


def chapter_roofs():
    c = new_chapter("night-archive-s1e3", L("Over the Rooftops", "По крышам"))
    prelude(c, ROOFS, CHASE_THEME)
    c.middle(L("The third night", "Третья ночь"),
             L("The clocktower's door has been bricked up since the spring. There is only one other way in: "
               "from above.",
               "Дверь часовой башни заложена кирпичом с весны. Есть только один другой путь — сверху."))
    c.say(L("Odile left a parcel on your chair, tied with archive string. Inside: clothes for climbing, and a note: "
            "{i}Wear what lets you run.{/i}",
            "Одиль оставила на вашем стуле свёрток, перевязанный архивной бечёвкой. Внутри — одежда для лазания "
            "и записка: {i}Надень то, в чём можно бежать.{/i}"))
    c.select_item(L("Choose what to wear on the roofs", "Выберите, в чём идти по крышам"), ITEMS,
                  [item("Dress", "coat"), item("Dress", "cloak")], [item("Dress", "coat")])
    c.jump("Roofs")

    c.block("Roofs", "Over the rooftops")
    c.save_point("roofs", L("Over the rooftops", "По крышам"))
    c.background(ROOFS, 0)
    c.emotion("Normal")
    c.if_("tamFriend", "==", 1)
    c.say(L("Knew you'd come. Roofs are easy if you don't look at the ground and you don't look at the moon.",
            "Знал, что придёшь. По крышам просто, если не смотреть ни на землю, ни на луну."), "tam")
    c.change(COURAGE, "courage", 1)
    c.else_()
    c.say(L("You climb out of the Archive's attic window alone. The roofs of Vessa spread out like a grey sea, "
            "and the clocktower stands in it like a lighthouse.",
            "Вы в одиночку вылезаете через чердачное окно Архива. Крыши Вессы раскинулись, как серое море, "
            "а часовая башня стоит в нём, как маяк."))
    c.end()
    c.say(L("Between you and the tower there is a gap between two houses, wide as a cart and deep as a well.",
            "Между вами и башней — проём между двумя домами, широкий, как телега, и глубокий, как колодец."))
    c.emotion("Surprised")
    c.say(L("There is no time to go round.", "Обходить некогда."))
    c.menu(L("Take a run and jump", "Разбежаться и прыгнуть"), "Jump")
    c.menu(L("Cross on the washing line's pole", "Перейти по шесту бельевой верёвки"), "Pole")
    c.paid_menu(15, L("Ask the pages to carry you", "Попросить страницы перенести вас"), "Flight")

    c.block("Jump", "The jump")
    c.change(COURAGE, "courage", 1)
    c.say(L("You run, you jump, and for one long moment there is nothing under you but lamplight. Then tiles, "
            "hard and wonderful, under both feet.",
            "Вы бежите, прыгаете — и на одно долгое мгновение под вами только свет фонарей. Потом черепица, "
            "твёрдая и чудесная, под обеими ногами."))
    c.call("Breath")
    c.jump("Climb")

    c.block("Pole", "The pole")
    c.change(INSIGHT, "insight", 1)
    c.say(L("The pole holding the washing line is longer than the gap. You slide it across, test it twice, "
            "and walk over it with your arms out like a tightrope dancer.",
            "Шест бельевой верёвки длиннее проёма. Вы перекидываете его, дважды проверяете и проходите по нему, "
            "раскинув руки, как канатоходка."))
    c.call("Breath")
    c.jump("Climb")

    c.block("Flight", "Carried by the pages")
    c.change(COURAGE, "courage", 1)
    c.change(INSIGHT, "insight", 1)
    c.emotion("Smile")
    c.say(L("You hold out your hands and speak to the loose pages as Odile speaks to the shelves. They come, "
            "hundreds of them, and lift you over the gap like a flock of white birds.",
            "Вы протягиваете руки и говорите со страницами так, как Одиль говорит с полками. Они слетаются — сотни — "
            "и переносят вас через проём, как стая белых птиц."))
    c.say(L("They set you down at the foot of the tower and scatter, rustling, as if laughing.",
            "Они опускают вас у подножия башни и разлетаются, шелестя, словно смеются."))
    c.call("Breath")
    c.jump("Climb")

    c.block("Breath", "Catching your breath")
    c.wait(0.5)
    c.emotion("Normal")
    c.say(L("You stop to catch your breath. Below, Vessa sleeps with every promise it has ever made, not knowing "
            "that some of them are being eaten.",
            "Вы останавливаетесь перевести дух. Внизу спит Весса со всеми обещаниями, какие когда-либо давала, и не "
            "знает, что некоторые из них сейчас пожирают."))

    c.block("Climb", "On the tower stairs")
    c.save_point("climb", L("On the tower stairs", "На лестнице башни"))
    c.background(TOWER, 1)
    c.emotion("Normal")
    c.say(L("Three hundred and twelve steps. At the top the clock face glows like a second moon, and behind it "
            "the gears turn in the dark.",
            "Триста двенадцать ступеней. Наверху циферблат светится, как вторая луна, а за ним в темноте вращаются шестерни."))
    c.say(L("Pages are everywhere: fluttering in the works, caught between the teeth of the gears, pressed into "
            "them as if they were the clock's oil.",
            "Страницы повсюду: трепещут в механизме, застряли между зубцами, вдавлены в шестерни, словно это "
            "смазка для часов."))
    c.emotion("Sad")
    c.say(L("Each time a gear bites a page, somewhere in Vessa a promise quietly stops being true.",
            "Всякий раз, когда шестерня закусывает страницу, где-то в Вессе одно обещание тихо перестаёт быть правдой."))
    c.menu(L("Pull the pages out of the gears", "Вытащить страницы из шестерён"), "Pull")
    c.menu(L("Hide and see who comes", "Спрятаться и посмотреть, кто придёт"), "Hide")

    c.block("Pull", "Pages out of the gears")
    c.change(COURAGE, "courage", 1)
    c.say(L("You pull a page free. The whole clock shudders. Far below, every bell in the city misses a beat.",
            "Вы выдёргиваете страницу. Часы содрогаются. Далеко внизу все колокола города сбиваются с ритма."))
    c.jump("Stopped")

    c.block("Hide", "Behind a beam")
    c.change(INSIGHT, "insight", 1)
    c.say(L("You fold yourself behind a beam. Soon a man in a grey coat climbs up, breathing hard, and feeds a "
            "page into the works as if feeding a bird. Under his coat you glimpse a silver chain of office.",
            "Вы прячетесь за балкой. Вскоре наверх, тяжело дыша, поднимается человек в сером пальто и скармливает "
            "механизму страницу, как птице. Под пальто блестит серебряная цепь городского главы."))
    c.jump("Stopped")

    c.block("Stopped", "The clock stops")
    c.music_volume(0.3, 2)
    c.wait(1.5)
    c.emotion("Surprised")
    c.say(L("Then the hands meet at twelve — and stop. The ticking ends. The silence is so complete that you can "
            "hear the pages breathing.",
            "И тут стрелки сходятся на двенадцати — и замирают. Тиканье обрывается. Тишина такая полная, что слышно, "
            "как дышат страницы."))
    c.middle(L("The clock has stopped", "Часы остановились"),
             L("In Vessa it will not be morning until someone makes it go again.",
               "В Вессе не наступит утро, пока кто-нибудь не запустит их снова."))
    c.stop_music()
    c.upper(L("Season 1 is over. Next: The Stopped Clock", "Первый сезон окончен. Дальше: «Остановившиеся часы»"), 3)
    c.complete()
    return c


def chapter3():
    c = new_chapter("night-archive-s2e1", L("The Stopped Clock", "Остановившиеся часы"))
    prelude(c, TOWER, CHASE_THEME)
    c.middle(L("The night that does not end", "Ночь, которая не кончается"),
             L("Nobody in Vessa has noticed yet. They will, when the bakers' bread refuses to rise and the milk refuses to sour.",
               "В Вессе ещё никто не заметил. Заметят, когда у пекарей не поднимется тесто, а молоко откажется киснуть."))
    c.jump("GreyCoat")

    c.block("GreyCoat", "The man in grey")
    c.save_point("greycoat", L("The man in grey", "Человек в сером"))
    c.background(TOWER, 0)
    c.emotion("Surprised")
    c.say(L("You shouldn't be up here, archivist.", "Вам здесь не место, архивариус."), "corvin")
    c.say(L("The man in the grey coat steps into the light. You know the face from the posters: Mayor Corvin, who "
            "promised the city a new bridge three winters running.",
            "Человек в сером пальто выходит на свет. Вы знаете это лицо по плакатам: мэр Корвин, три зимы подряд "
            "обещавший городу новый мост."))
    c.say(L("Promises are heavy things. I made too many. The clock keeps them from ever falling due. Stay out of "
            "it, and I'll make you a promise of your own. A good one.",
            "Обещания — тяжёлая вещь. Я дал их слишком много. Часы не дают им наступить. Не вмешивайтесь — и я "
            "дам обещание вам. Хорошее."), "corvin")
    c.emotion("determined")
    c.say(L("He waits for your answer.", "Он ждёт ответа."))
    c.menu(L("“Start the clock again.”", "«Запустите часы снова»"), "Defy")
    c.menu(L("“What would you promise me?”", "«И что же вы мне пообещаете?»"), "Bargain")
    c.paid_menu(25, L("“I know where the bridge money went.”", "«Я знаю, куда делись деньги на мост»"), "Expose")

    c.block("Expose", "The bridge money")
    c.change(INSIGHT, "insight", 2)
    c.say(L("You don't know, not really. But you have read his pages, and you say it as if you did.",
            "На самом деле вы не знаете. Но вы читали его страницы — и говорите так, будто знаете."))
    c.emotion("determined")
    c.say(L("…Who told you? The Curator? The boy?", "…Кто вам сказал? Хранительница? Мальчишка?"), "corvin")
    c.say(L("For one moment the Mayor of Vessa looks less like a villain than like a man who has been "
            "waiting years for someone to ask.",
            "На одно мгновение мэр Вессы похож не на злодея, а на человека, который годами ждал, что кто-нибудь спросит."))
    c.jump("Escape")

    c.block("Defy", "A refusal")
    c.change(COURAGE, "courage", 1)
    c.say(L("“Start the clock, or I will,” you say, and you are surprised to find you mean it.",
            "— Запустите часы, или это сделаю я, — говорите вы и с удивлением понимаете, что не шутите."))
    c.say(L("Brave. The brave ones always think the night is on their side.",
            "Смело. Смелые всегда думают, что ночь на их стороне."), "corvin")
    c.jump("Escape")

    c.block("Bargain", "Letting him talk")
    c.change(INSIGHT, "insight", 1)
    c.say(L("You let him talk. He promises you a house, a salary, a title. As he speaks, each promise tries to "
            "write itself far below; you can feel the Archive listening.",
            "Вы даёте ему выговориться. Он обещает вам дом, жалованье, титул. Каждое его обещание пытается "
            "записаться где-то далеко внизу — вы чувствуете, как Архив прислушивается."))
    c.say(L("And every one of them a lie. They will be on paper by morning — if morning ever comes.",
            "И каждое — ложь. К утру они будут на бумаге. Если утро вообще наступит."))
    c.jump("Escape")

    c.block("Escape", "Down the tower")
    c.save_point("escape", L("Down the tower", "Вниз с башни"))
    c.fade_heroine(0.45)
    c.say(L("The lamp gutters. For a heartbeat you are only a shadow among the gears.",
            "Лампа мигает. На один удар сердца вы — лишь тень среди шестерён."))
    c.fade_heroine(1.0)
    c.if_("trust", ">=", 3)
    c.say(L("Now!", "Сейчас!"), "ilian")
    c.say(L("Ilian bursts up the stairs with Odile's handbell and rings it once. The pages in the gears stir like "
            "a flock waking, and in the flurry you both run.",
            "Илиан взлетает по лестнице с колокольчиком Одиль и звонит один раз. Страницы в шестернях шевелятся, "
            "как просыпающаяся стая, и в этой суматохе вы оба убегаете."))
    c.change(TRUST, "trust", 1)
    c.elif_("keptKey", "==", 1)
    c.say(L("The key under your collar burns. You hold it up without knowing why, and the gears shy from it like "
            "horses from fire. The Mayor steps back, and you run.",
            "Ключ под воротником обжигает. Вы, сами не зная зачем, поднимаете его — и шестерни шарахаются, как "
            "лошади от огня. Мэр отступает, и вы бежите."))
    c.else_()
    c.say(L("You grab a fistful of pages and leap for the stairs. The Mayor shouts; the gears groan. You don't stop "
            "until you reach the street.",
            "Вы хватаете горсть страниц и бросаетесь к лестнице. Мэр кричит, шестерни стонут. Вы не "
            "останавливаетесь до самой улицы."))
    c.change(COURAGE, "courage", 1)
    c.end()
    c.jump("Gown")

    c.block("Gown", "Dressed for the vault")
    c.save_point("gown", L("Dressed for the vault", "Наряд для хранилища"))
    c.background(HALL, 1)
    c.emotion("Normal")
    c.say(L("So it's Corvin. I was afraid of that. He was my apprentice once.",
            "Значит, Корвин. Я этого боялась. Когда-то он был моим учеником."), "odile")
    c.say(L("The clock can only be started from below: from the vault, where the Archive keeps the first promise "
            "of Vessa — that day will always follow night. Read it aloud down there, and the clock will have to remember.",
            "Запустить часы можно только снизу — из хранилища, где Архив держит первое обещание Вессы: что за ночью "
            "всегда придёт день. Прочтите его там вслух, и часам придётся вспомнить."), "odile")
    c.emotion("Smile")
    c.say(L("But nobody goes into the vault in a coat with ink on the cuffs. The vault is old-fashioned. It likes to "
            "be visited properly.",
            "Но в хранилище не ходят в пальто с чернильными манжетами. Хранилище старомодно. Оно любит, когда его "
            "навещают как положено."), "odile")
    c.say(L("She brings out a gown the colour of the sky between stars, and a comb that makes your hair fall "
            "smooth and dark as ink.",
            "Она достаёт платье цвета неба между звёздами и гребень, от которого волосы ложатся гладко и темно, как чернила."))
    c.unlock(ITEMS, [item("Dress", "gown"), item("Hair", "bob")])
    c.upper(L("New looks unlocked: Moonlight gown, Midnight bob", "Новые образы: лунное платье, полночное каре"))
    c.emotion("Confused")
    c.say(L("And the comb has a second setting, for those who can pay the Archive's tailor: a long silver braid.",
            "А у гребня есть и второе положение — для тех, кто может заплатить портному Архива: длинная серебряная коса."))
    c.select_item(L("Choose your hair for the vault", "Выберите причёску для хранилища"), ITEMS,
                  [item("Hair", "waves"), item("Hair", "bob"), item("Hair", "braid")], [item("Hair", "bob")])
    c.emotion("Smile")
    c.if_("trust", ">=", 2)
    c.say(L("You look like someone out of the old portraits upstairs. The ones everybody stops in front of.",
            "Вы похожи на кого-то со старых портретов наверху. Тех, перед которыми все останавливаются."), "ilian")
    c.end()
    c.middle(L("Below the Archive", "Под Архивом"),
             L("The vault stairs begin where the stacks end — at the light that never comes closer.",
               "Лестница в хранилище начинается там, где кончаются стеллажи, — у света, который не становится ближе."))
    c.complete()
    return c


def chapter4():
    c = new_chapter("night-archive-s2e2", L("The First Promise", "Первое обещание"))
    c.variable("canPersuade", "bool", False)
    prelude(c, VAULT, DAWN_THEME)
    c.middle(L("The vault", "Хранилище"),
             L("No one has been down here for forty years. The dust remembers every one of them.",
               "Сюда никто не спускался сорок лет. Пыль помнит каждый из них."))
    c.jump("VaultDoor")

    c.block("VaultDoor", "The vault door")
    c.save_point("vaultdoor", L("The vault door", "Дверь хранилища"))
    c.background(VAULT, 0)
    c.emotion("Normal")
    c.say(L("The vault door is round as a clock face and just as silent. In its centre a keyhole glows blue.",
            "Дверь хранилища круглая, как циферблат, и такая же безмолвная. В её центре голубым светится замочная скважина."))
    c.if_("keptKey", "==", 1)
    c.say(L("You draw the brass key from under your collar. It fits as if it had been waiting for your hand.",
            "Вы достаёте латунный ключ из-под воротника. Он входит в скважину так, будто ждал именно вашей руки."))
    c.say(L("So it found you. I hid it from Corvin years ago. The card was about him.",
            "Значит, он нашёл вас. Много лет назад я спрятала его от Корвина. Записка была о нём."), "odile")
    c.if_("knowsOdile", "==", 1)
    c.say(L("“I know,” you say. “You signed it.” Odile blinks, then laughs, a small surprised laugh.",
            "— Я знаю, — говорите вы. — Вы её подписали. Одиль моргает, а потом смеётся — тихо и удивлённо."))
    c.end()
    c.change(INSIGHT, "insight", 1)
    c.elif_("trust", ">=", 2)
    c.say(L("Ilian takes the brass key from his waistcoat and puts it in your hand.",
            "Илиан достаёт латунный ключ из кармана жилета и вкладывает его вам в ладонь."))
    c.say(L("It came to you. You should be the one to turn it.", "Он пришёл к вам. Вам его и поворачивать."), "ilian")
    c.change(TRUST, "trust", 1)
    c.else_()
    c.say(L("Odile sighs, pulls a hairpin from her bun and opens the lock in four seconds.",
            "Одиль вздыхает, вынимает шпильку из пучка и открывает замок за четыре секунды."))
    c.end()
    c.jump("Lectern")

    c.block("Lectern", "The first promise")
    c.save_point("lectern", L("The first promise", "Первое обещание"))
    c.emotion("Surprised")
    c.say(L("Inside there is only a lectern, and on it a single page, older than the city's name. The ink has faded "
            "to the colour of dawn.",
            "Внутри только пюпитр, а на нём одна-единственная страница, старше названия города. Чернила выцвели до цвета рассвета."))
    c.say(L("Don't.", "Не надо."), "corvin")
    c.say(L("The Mayor has followed you down. He looks smaller here, and older.",
            "Мэр спустился следом за вами. Здесь он кажется меньше и старше."))
    c.say(L("If the clock starts, every promise I ever broke falls due at once. The bridge. The wells. The coal. "
            "I'll be ruined.",
            "Если часы пойдут, все нарушенные мной обещания разом наступят. Мост. Колодцы. Уголь. Я буду разорён."),
          "corvin")
    c.emotion("determined")
    c.if_("insight", ">=", 3)
    c.set("canPersuade", "=", True)
    c.end()
    c.say(L("The page glows, waiting to be read.", "Страница светится и ждёт, когда её прочтут."))
    c.menu(L("Read the first promise aloud", "Прочитать первое обещание вслух"), "Read")
    c.menu(L("Make Corvin read it himself", "Заставить Корвина прочесть его самому"), "MakeRead",
           interactable={"variable": "canPersuade"})
    c.paid_menu(30, L("Read it together, all three of you", "Прочитать его вместе, втроём"), "Together")

    c.block("Together", "Read together")
    c.change(COURAGE, "courage", 1)
    c.change(TRUST, "trust", 1)
    c.say(L("You hold out one hand to Ilian and the other to the Mayor. After a long moment, both take it. "
            "Three voices read the first promise, and the vault hums like a struck bell.",
            "Вы протягиваете одну руку Илиану, другую — мэру. После долгой паузы оба её берут. Три голоса читают "
            "первое обещание, и хранилище гудит, как колокол после удара."))
    c.say(L("…and every promise will have its day. Even mine. Even the ones I broke.",
            "…и у каждого обещания настанет свой день. Даже у моих. Даже у нарушенных."), "corvin")
    c.jump("Morning")

    c.block("Read", "Read aloud")
    c.change(COURAGE, "courage", 1)
    c.say(L("You read it. Your voice shakes on the first word and never after: {i}As long as there is a Vessa, "
            "morning will follow night, and every promise will have its day.{/i}",
            "Вы читаете. Голос дрожит на первом слове — и больше ни разу: {i}Пока стоит Весса, за ночью будет "
            "приходить утро, и у каждого обещания настанет свой день.{/i}"))
    c.jump("Morning")

    c.block("MakeRead", "Corvin reads")
    c.change(INSIGHT, "insight", 1)
    c.say(L("“You stopped the clock,” you tell him. “You start it.” He stares at you for a long time. Then, "
            "slowly, he reads, and with every word he seems smaller and more honest.",
            "— Вы остановили часы, — говорите вы. — Вам их и запускать. Он долго смотрит на вас. Потом медленно "
            "читает, и с каждым словом становится меньше и честнее."))
    c.say(L("…and every promise will have its day. Even mine.",
            "…и у каждого обещания настанет свой день. Даже у моих."), "corvin")
    c.jump("Morning")

    c.block("Morning", "Morning comes")
    c.save_point("morning", L("Morning comes", "Приходит утро"))
    c.background(DAWN, 1.5)
    c.emotion("Smile")
    c.music_volume(1.0, 3)
    c.say(L("Far above, the clock takes a breath. Tick. Tock. Bells ring across Vessa, seven hours late and all at once.",
            "Высоко над вами часы делают вдох. Тик. Так. Колокола по всей Вессе звонят — с опозданием на семь часов и все разом."))
    c.say(L("Welcome to the Archive, {$heroName}. Properly, this time.",
            "Добро пожаловать в Архив, {$heroName}. На этот раз по-настоящему."), "odile")
    c.if_("trust", ">=", 3)
    c.say(L("Midnight tomorrow? I'll bring the tea. You bring the trouble.",
            "Завтра в полночь? С меня чай. С вас неприятности."), "ilian")
    c.say(L("He is smiling. You suspect nobody in this building has seen that for a long time.",
            "Он улыбается. Похоже, в этом здании такого давно никто не видел."))
    c.else_()
    c.say(L("Midnight tomorrow. Don't be late.", "Завтра в полночь. Не опаздывайте."), "ilian")
    c.say(L("From him, it sounds almost friendly.", "В его устах это звучит почти дружески."))
    c.end()
    c.if_("sister", "==", 1)
    c.say(L("On Lantern Lane, a house that was not there at midnight stands with its windows lit. Ilian sees it "
            "from the Archive steps and forgets, for once, to look tired.",
            "На Фонарном переулке стоит дом, которого в полночь там не было, и в его окнах горит свет. Илиан видит "
            "его со ступеней Архива и впервые забывает выглядеть усталым."))
    c.end()
    c.say(L("Before you leave, Ilian presses a little pot into your hand: ink-blue liner, the fine kind.",
            "Перед уходом Илиан вкладывает вам в ладонь баночку: чернильно-синяя подводка, та самая, дорогая."))
    c.unlock(ITEMS, [item("Makeup", "inkwell")])
    c.upper(L("New look unlocked: Inkwell liner", "Новый образ: чернильные стрелки"))
    c.middle(L("The next midnight", "Следующая полночь"),
             L("The Archive has a new archivist. And somewhere on a high shelf, a page with your name on it has just "
               "begun to write itself.",
               "У Архива новый архивариус. А где-то на верхней полке только что начала сама собой заполняться страница с вашим именем."))
    c.upper(L("Next: A Page With Your Name", "Дальше: «Страница с вашим именем»"), 3)
    c.complete()
    return c


def chapter_page():
    c = new_chapter("night-archive-s2e3", L("A Page With Your Name", "Страница с вашим именем"))
    c.variable("lenaUnknown", "bool", True)
    prelude(c, HALL, NIGHT_THEME, guard_restore=True)
    c.middle(L("Midnight, again", "Снова полночь"),
             L("The clock on the tower strikes twelve, on time, as if it had never stopped. Vessa sleeps soundly "
               "for the first time in a month.",
               "Часы на башне бьют двенадцать — вовремя, будто никогда не останавливались. Весса впервые за месяц "
               "спит спокойно."))
    c.jump("Page")

    c.block("Page", "The page with your name")
    c.save_point("page", L("The page with your name", "Страница с вашим именем"))
    c.background(HALL, 0)
    c.emotion("Normal")
    c.say(L("Odile is waiting for you at the foot of the ladder with a page in both hands, the way people hold a "
            "letter they have not decided to give.",
            "Одиль ждёт вас у подножия лестницы со страницей в обеих руках — так держат письмо, которое ещё не "
            "решились отдать."))
    c.say(L("It began writing itself the moment the clock started. It's yours, dear. Someone has made you a promise.",
            "Она начала писаться сама, как только пошли часы. Она ваша, дорогая. Кто-то дал вам обещание."), "odile")
    c.emotion("Surprised")
    c.say(L("At the top: {i}{$heroName} is promised…{/i} and then the ink stops, as if whoever is promising has "
            "not found the words yet.",
            "Вверху: {i}{$heroName} обещано…{/i} — и дальше чернила обрываются, будто тот, кто обещает, ещё не "
            "нашёл слов."))
    c.say(L("Odile holds it out to you.", "Одиль протягивает её вам."))
    c.menu(L("Read what is there", "Прочитать то, что есть"), "ReadPage")
    c.menu(L("Give it back unread", "Вернуть, не читая"), "ReturnPage")
    c.paid_menu(20, L("Ask the Archive whose hand it is", "Спросить Архив, чья это рука"), "WhoseHand")

    c.block("ReadPage", "Reading")
    c.change(INSIGHT, "insight", 1)
    c.say(L("Only one more word has appeared under your name, in small neat letters: {i}company.{/i}",
            "Под вашим именем появилось только одно слово, мелкими аккуратными буквами: {i}компания.{/i}"))
    c.jump("Bridge")

    c.block("ReturnPage", "Not yet")
    c.change(COURAGE, "courage", 1)
    c.emotion("Smile")
    c.say(L("“When it's finished,” you say, “I'd like to hear it from whoever wrote it.” Odile looks very pleased.",
            "— Когда она допишется, — говорите вы, — я хочу услышать это от того, кто её пишет. Одиль очень довольна."))
    c.jump("Bridge")

    c.block("WhoseHand", "Whose hand")
    c.change(TRUST, "trust", 1)
    c.emotion("Smile")
    c.say(L("You ask the shelves, as Odile taught you. A hundred books rustle and one answers: a ledger in "
            "Ilian's neat, slightly slanting hand.",
            "Вы спрашиваете полки, как учила Одиль. Сотня книг шелестит, и отвечает одна — гроссбух, исписанный "
            "аккуратным, чуть наклонным почерком Илиана."))
    c.say(L("Don't look at me like that. I haven't decided what I'm promising yet.",
            "Не смотрите на меня так. Я ещё не решил, что обещаю."), "ilian")
    c.jump("Bridge")

    c.block("Bridge", "At the bridge")
    c.save_point("bridge", L("At the bridge", "У моста"))
    c.background(BRIDGE, 1)
    c.music(DAWN_THEME, 2)
    c.emotion("Normal")
    c.say(L("Down at the river, lanterns are moving. Builders, at midnight, laying stone on the bridge that was "
            "promised three winters running.",
            "Внизу, у реки, движутся фонари. Строители — в полночь — кладут камень на мост, обещанный три зимы подряд."))
    c.say(L("Mayor Corvin carries stones with them, coat off, sleeves rolled. He looks up at you and doesn't stop.",
            "Мэр Корвин носит камни вместе с ними — без пальто, с закатанными рукавами. Он поднимает на вас глаза и "
            "не останавливается."))
    c.say(L("Every promise has its day. Mine are all due at once. I'd rather keep them by lamplight than not at all.",
            "У каждого обещания свой день. Мои наступили все разом. Лучше сдержать их при фонарях, чем не сдержать вовсе."),
          "corvin")
    c.if_("tamFriend", "==", 1)
    c.say(L("Tam runs along the parapet with a lantern on a pole, shouting directions nobody asked for.",
            "Тэм бегает по парапету с фонарём на шесте и выкрикивает указания, которых никто не просил."))
    c.end()
    c.if_("courage", ">=", 4)
    c.say(L("A builder hands you a trowel as if you were one of them. After the last three nights, perhaps you are.",
            "Строитель протягивает вам мастерок, как своей. После трёх последних ночей — может, так и есть."))
    c.elif_("insight", ">=", 4)
    c.say(L("You notice what the builders don't: the new stones are each stamped with a promise, so they will "
            "never be forgotten again.",
            "Вы замечаете то, чего не видят строители: на каждом новом камне оттиснуто обещание, чтобы его больше "
            "никогда не забыли."))
    c.else_()
    c.say(L("You watch from the bank, hands in your pockets, and let the city mend itself.",
            "Вы смотрите с берега, спрятав руки в карманы, и даёте городу починиться самому."))
    c.end()
    c.say(L("Odile sent a parcel after you with a note: {i}The first stone deserves a proper dress.{/i}",
            "Одиль прислала вслед свёрток с запиской: {i}Первый камень заслуживает приличного наряда.{/i}"))
    c.select_item(L("Choose what to wear for the first stone", "Выберите наряд для первого камня"), ITEMS,
                  [item("Dress", "coat"), item("Dress", "gown"), item("Dress", "cloak")], [item("Dress", "gown")])
    c.emotion("determined")
    c.say(L("Ilian comes down the bank and stands beside you. “The page,” he says. “It wants a promise from you "
            "too. That's how it works.”",
            "Илиан спускается к берегу и встаёт рядом. — Страница, — говорит он. — Она ждёт обещания и от вас. "
            "Так это устроено."))
    # Only a player who found Lena's promise knows there is a sister to find.
    c.if_("sister", "==", 1)
    c.set("lenaUnknown", "=", False)
    c.end()
    c.say(L("What will you promise?", "Что вы пообещаете?"))
    c.menu(L("Promise to stay on as the night archivist", "Пообещать остаться ночным архивариусом"), "Stay")
    c.menu(L("Promise Ilian to find his sister", "Пообещать Илиану найти его сестру"), "FindLena",
           hideThisOption={"variable": "lenaUnknown"})
    c.paid_menu(35, L("Promise him the sunrise, every morning", "Пообещать ему рассвет — каждое утро"), "Sunrises")

    c.block("Stay", "A promise to stay")
    c.change(COURAGE, "courage", 1)
    c.say(L("“I'll stay,” you say. “Every midnight.” Far away, in the Archive, a pen scratches on a page.",
            "— Я останусь, — говорите вы. — Каждую полночь. Далеко, в Архиве, по странице скрипит перо."))
    c.jump("Finale")

    c.block("FindLena", "A promise to find Lena")
    c.change(TRUST, "trust", 2)
    c.emotion("Sad")
    c.say(L("“The house came back,” you say. “She can too. I'll find her.” He doesn't answer. He doesn't need to.",
            "— Дом вернулся, — говорите вы. — Вернётся и она. Я её найду. Он не отвечает. Ему и не нужно."))
    c.jump("Finale")

    c.block("Sunrises", "A promise of sunrises")
    c.change(TRUST, "trust", 3)
    c.emotion("Smile")
    c.say(L("“Every morning,” you say, “after every night shift. The sill has room for two.” Ilian laughs — really "
            "laughs — and the builders turn to look.",
            "— Каждое утро, — говорите вы, — после каждой ночной смены. На подоконнике хватит места двоим. Илиан "
            "смеётся — по-настоящему, — и строители оборачиваются."))
    c.jump("Finale")

    c.block("Finale", "To be continued")
    c.save_point("finale", L("To be continued", "Продолжение следует"))
    c.emotion("Smile")
    c.say(L("Back in the Archive, your page has filled to the bottom. The last line is still wet, and it is not "
            "in any hand you know.",
            "В Архиве ваша страница заполнилась до конца. Последняя строка ещё не высохла, и почерк не похож ни на "
            "один знакомый."))
    c.middle(L("To be continued", "Продолжение следует"),
             L("{i}…and someone who has waited forty years will knock at midnight.{/i} The next chapters of The Night "
               "Archive are being written.",
               "{i}…и в полночь постучит тот, кто ждал сорок лет.{/i} Следующие главы «Ночного архива» уже пишутся."))
    # The bell's last note dies away behind the end screen; then nothing of the chapter runs on.
    c.call("LastBell", mode="continue")
    c.complete()

    c.block("LastBell", "The last bell")
    c.wait(1)
    c.music_volume(0.5, 2)
    c.stop()
    return c


def build(root):
    folder = f"{root}/night-archive/chapters"
    for stem, make in (("s1e1", chapter1), ("s1e2", chapter2), ("s1e3", chapter_roofs), ("s2e1", chapter3),
                       ("s2e2", chapter4), ("s2e3", chapter_page)):
        make().write(folder, stem)
