"""The Summer Contract: a seaside romance in two seasons, finished after its sixth chapter, and
its bonus chapter, A Postcard from Juniper Bay.

Season 1 (The Contract): Two Planners, One Wedding; The Seating Plan; Lanterns on the Pier.
Season 2 (The Wedding): The Other Contract; The Storm; The Bouquet.

What the heroine carries from chapter to chapter: her name, Charm, Nerve, Leo's heart, and four
remembered choices (who paid for the roses, whether the families made peace at the table,
whether she kissed Leo on the pier, whether she told Mila about the other contract). Later
chapters read them: lines change, and some options open only to a heroine who earned them.
"""

from chapter import Chapter, L, var

ART = "art/stories/summer-contract"

ITEMS = L("stories/summer-contract/items.EN.json", "stories/summer-contract/items.RU.json")
TERRACE, GARDEN = f"{ART}/backgrounds/terrace.svg", f"{ART}/backgrounds/garden.svg"
BEACH, MARKET = f"{ART}/backgrounds/beach.svg", f"{ART}/backgrounds/market.svg"
PIER, STORM = f"{ART}/backgrounds/pier.svg", f"{ART}/backgrounds/storm.svg"
CLIFFS = f"{ART}/backgrounds/cliffs.svg"

CHARM, NERVE = L("Charm", "Обаяние"), L("Nerve", "Выдержка")
HEART = L("Leo's heart", "Сердце Лео")

# Days on the coast and evenings by the sea.
MUSIC = {"day": "audio/summer-seaside.ogg", "night": "audio/summer-evening.ogg"}


# The game's commands this story uses beyond the shared ones.
def paid(c, price, text, target):
    return c.cmd("MenuDiamondCommand", cristallCount=price, text=text, targetBlock=target)


def init_person(c, message, start):
    return c.cmd("InitPersonCommand", message=message, itemCollection=ITEMS, startItemsId=start)


def select_item(c, message, start, offered):
    return c.cmd("SelectItemCommand", message=message, itemCollection=ITEMS, startItemsId=start,
                 selectedItemsId=offered)


def music(c, mood):
    if MUSIC[mood]:
        c.cmd("PlayMusic", clip=MUSIC[mood], fadeDuration=1.5)


def new_chapter(name, title):
    c = Chapter(name, title)
    c.variable("heroName", "text", L("June", "Женя"))
    c.variable("charm", "integer", 0)
    c.variable("nerve", "integer", 0)
    c.variable("heart", "integer", 0)
    c.variable("leoPaid", "integer", 0)
    c.variable("peace", "integer", 0)
    c.variable("kissed", "integer", 0)
    c.variable("toldMila", "integer", 0)
    c.character("heroine", L("You", "Вы"), "#E0A0FF")
    c.character("leo", L("Leo", "Лео"), "#4CCFFF")
    c.character("rosa", L("Aunt Rosa", "Тётя Роза"), "#FF8AB8")
    c.character("mila", L("Mila", "Мила"), "#F4B63E")
    c.character("tom", L("Tom", "Том"), "#3CCB7F")
    c.character("vera", L("Mrs Castell", "Госпожа Кастель"), "#B3AAC7")
    return c


def prelude(c, background, mood):
    """Nothing runs before the story has loaded, and a restored chapter resumes at its save point
    instead of retelling its opening."""
    c.block("Start", "Loading and set-up")
    c.wait_for_loaded()
    c.background(background, 0)
    music(c, mood)
    c.stats("heroName", [(CHARM, "charm", True), (NERVE, "nerve", True), (HEART, "heart", True),
                         (L("Leo paid for the roses", "Лео оплатил розы"), "leoPaid", False),
                         (L("The families made peace", "Семьи помирились"), "peace", False),
                         (L("The kiss on the pier", "Поцелуй на причале"), "kissed", False),
                         (L("Mila knows", "Мила знает"), "toldMila", False)])
    c.emotion("Normal")
    c.show_heroine()
    c.story_loaded()
    c.jump("Opening")
    c.block("Opening", "The chapter opens")


def chapter1():
    c = new_chapter("summer-contract-s1e1", L("Two Planners, One Wedding", "Одна свадьба, два организатора"))
    prelude(c, TERRACE, "day")
    c.middle(L("Juniper Bay · July", "Можжевеловая бухта · июль"),
             L("The sea is warm, the ice cream is cold, and in six days your best friend Mila is getting married on the cliffs.",
               "Море тёплое, мороженое холодное, а через шесть дней ваша лучшая подруга Мила выходит замуж на скалах."))
    c.say(L("You came to Juniper Bay with one suitcase, one notebook and one job: to plan the most beautiful "
            "wedding this coast has ever seen.",
            "Вы приехали в Можжевеловую бухту с одним чемоданом, одним блокнотом и одной задачей — устроить самую "
            "красивую свадьбу, какую видело это побережье."))
    c.say(L("The contract on the café table still needs your signature.",
            "Договор на столике кафе ещё ждёт вашей подписи."))
    c.input_name(L("Your name", "Ваше имя"), "heroName")
    init_person(c, L("Choose your summer look", "Выберите свой летний образ"),
                ["item_Makeup_sunkissed", "item_Dress_sundress", "item_Hair_ponytail"])
    c.say(L("{$heroName}, wedding planner. Under your signature there is a second one that was not there this morning.",
            "{$heroName}, организатор свадьбы. Под вашей подписью стоит ещё одна, которой утром не было."))
    c.jump("Rival")

    c.block("Rival", "A second signature")
    c.save_point("rival", L("A second signature", "Вторая подпись"))
    c.background(TERRACE, 0)
    c.emotion("Surprised")
    c.say(L("Leo Castell. The groom's family hired me. Apparently we're co-planning.",
            "Лео Кастель. Меня наняла семья жениха. Похоже, мы организуем свадьбу вместе."), "leo")
    c.say(L("He is tall, sunburnt across the nose, and holding your favourite pen. Your pen, in fact.",
            "Он высокий, у него обгоревший на солнце нос, и он держит вашу любимую ручку. Собственно, вашу ручку."))
    c.menu(L("“Give me back my pen.”", "«Верните мою ручку»"), "Pen")
    c.menu(L("“Co-planning? Lovely. You can carry the chairs.”", "«Вместе? Чудесно. Будете носить стулья»"), "Chairs")

    c.block("Pen", "The pen")
    c.change(NERVE, "nerve", 1)
    c.say(L("It was on my side of the table.", "Она лежала на моей половине стола."), "leo")
    c.say(L("“The whole table is my side of the table.”", "— Весь этот стол — моя половина стола."))
    c.emotion("Smile")
    c.say(L("…Fair.", "…Справедливо."), "leo")
    c.jump("Garden")

    c.block("Chairs", "The chairs")
    c.change(CHARM, "charm", 1)
    c.emotion("Smile")
    c.say(L("I'll carry the chairs if you stop colour-coding the seating plan.",
            "Я понесу стулья, если вы перестанете раскрашивать план рассадки по цветам."), "leo")
    c.say(L("“Never.” He laughs: an annoying, excellent laugh.", "— Ни за что. Он смеётся — раздражающе, восхитительно."))
    c.change(HEART, "heart", 1)
    c.jump("Garden")

    c.block("Garden", "The flower arch")
    c.save_point("garden", L("The flower arch", "Цветочная арка"))
    c.background(GARDEN, 1)
    c.emotion("Normal")
    c.say(L("There you are! The arch is pink. I asked for coral. Coral, darling!",
            "Вот вы где! Арка розовая. А я просила коралловую. Коралловую, милая!"), "rosa")
    c.say(L("Aunt Rosa, who has outlived three husbands and two florists, inspects the flower arch like a general "
            "inspecting troops.",
            "Тётя Роза, пережившая трёх мужей и двух флористов, осматривает цветочную арку, как генерал — войска."))
    c.emotion("Confused")
    c.say(L("Coral and pink look exactly the same to you. Judging by his face, Leo agrees.",
            "Для вас коралловый и розовый — одно и то же. Для Лео, судя по лицу, тоже."))
    c.menu(L("“It turns coral in the evening light.”", "«Вечером, на закате, она станет коралловой»"), "Evening")
    c.menu(L("Call the florist at once", "Немедленно позвонить флористу"), "Florist")
    paid(c, 15, L("Tie your coral silk scarf on the arch", "Повязать на арку свой коралловый шарф"), "Scarf")

    c.block("Evening", "Evening light")
    c.change(CHARM, "charm", 1)
    c.say(L("…In the evening light. Yes. Clever girl.", "…На закате. Да. Умница."), "rosa")
    c.jump("Sunset")

    c.block("Florist", "Coral roses")
    c.change(NERVE, "nerve", 1)
    c.set("leoPaid", "=", 1)
    c.say(L("You ring the florist and order coral roses, the last on the coast. When you aren't looking, Leo "
            "quietly pays for the delivery.",
            "Вы звоните флористу и заказываете коралловые розы — последние на всём побережье. Пока вы не видите, "
            "Лео тихо оплачивает доставку."))
    c.jump("Sunset")

    c.block("Scarf", "The coral scarf")
    c.change(CHARM, "charm", 2)
    c.emotion("Smile")
    c.say(L("You pull the silk scarf from your hair and knot it at the top of the arch. The wind catches it and "
            "the whole arch glows coral.",
            "Вы снимаете с волос шёлковый шарф и завязываете его на вершине арки. Ветер подхватывает его, и вся "
            "арка вспыхивает коралловым."))
    c.say(L("Now that is coral. You, I like.", "Вот это коралловый. Вы мне нравитесь."), "rosa")
    c.change(HEART, "heart", 1)
    c.jump("Sunset")

    c.block("Sunset", "Sunset on the terrace")
    c.save_point("sunset", L("Sunset on the terrace", "Закат на террасе"))
    c.background(TERRACE, 1)
    c.emotion("Smile")
    c.say(L("Bridesmaid-planner uniform. Linen, because it's July. Don't argue.",
            "Форма подружки невесты и организатора. Лён, потому что июль. Не спорь."), "mila")
    c.unlock(ITEMS, ["item_Dress_jumpsuit"])
    c.upper(L("New look unlocked: Linen jumpsuit", "Новый образ: льняной комбинезон"))
    select_item(c, L("What will you wear tonight?", "Что вы наденете сегодня вечером?"),
                ["item_Dress_sundress"], ["item_Dress_sundress", "item_Dress_jumpsuit", "item_Dress_silk"])
    c.say(L("Truce? For Mila's sake. Six days, one wedding, no sabotage.",
            "Перемирие? Ради Милы. Шесть дней, одна свадьба, никаких диверсий."), "leo")
    c.if_("charm", ">", 1)
    c.say(L("You shake his hand. It is warm, and one of you holds on a second too long.",
            "Вы пожимаете ему руку. Она тёплая, и кто-то из вас держит её на секунду дольше, чем нужно."))
    c.change(HEART, "heart", 1)
    c.else_()
    c.say(L("You shake his hand, firmly, like a contract. He grins as if you had just lost an argument.",
            "Вы пожимаете ему руку — крепко, как при подписании договора. Он ухмыляется, будто вы только что проиграли спор."))
    c.end()
    c.middle(L("Five days to the wedding", "До свадьбы пять дней"),
             L("Somewhere behind you, Leo is humming. It is your favourite song. You decide this is a coincidence.",
               "Где-то позади напевает Лео. Это ваша любимая песня. Вы решаете, что это совпадение."))
    c.complete()
    return c


def chapter2():
    c = new_chapter("summer-contract-s1e2", L("The Seating Plan", "План рассадки"))
    prelude(c, BEACH, "day")
    c.middle(L("Four days to the wedding", "До свадьбы четыре дня"),
             L("Two families, ninety-six guests, one long table on the sand. The seating plan has been redrawn eleven times.",
               "Две семьи, девяносто шесть гостей, один длинный стол на песке. План рассадки перерисовывали одиннадцать раз."))
    c.jump("Table")

    c.block("Table", "The long table")
    c.save_point("table", L("The long table", "Длинный стол"))
    c.background(BEACH, 0)
    c.emotion("Confused")
    c.say(L("Aunt Rosa refuses to sit within shouting distance of Mrs Castell, the groom's mother. Mrs Castell "
            "refuses to sit anywhere at all.",
            "Тётя Роза отказывается сидеть ближе, чем на расстоянии крика, от госпожи Кастель, матери жениха. "
            "Госпожа Кастель отказывается сидеть вообще."))
    c.if_("leoPaid", "==", 1)
    c.say(L("The coral roses came this morning. The invoice said “paid”. You look at Leo; he looks at the sea.",
            "Утром привезли коралловые розы. В счёте стояло «оплачено». Вы смотрите на Лео, он — на море."))
    c.else_()
    c.say(L("Leo is sketching the table on a napkin, humming the song again.",
            "Лео рисует стол на салфетке и снова напевает ту самую песню."))
    c.end()
    c.say(L("My mother and your aunt at one table. We need a miracle or a moat.",
            "Моя мать и ваша тётя за одним столом. Нам нужно чудо или ров с водой."), "leo")
    c.menu(L("Seat them side by side", "Посадить их рядом"), "SideBySide")
    c.menu(L("Seat them at opposite ends", "Посадить их на разных концах"), "Apart")

    c.block("SideBySide", "Side by side")
    c.set("peace", "=", 1)
    c.change(NERVE, "nerve", 1)
    c.emotion("Surprised")
    c.say(L("You put their place cards next to each other and stand guard. There is a long, icy silence. Then "
            "Rosa admires Mrs Castell's earrings, and Mrs Castell admits they were her mother's.",
            "Вы ставите их карточки рядом и встаёте на страже. Долгое ледяное молчание. Потом Роза хвалит серьги "
            "госпожи Кастель, и та признаётся, что это серьги её матери."))
    c.say(L("You are either very brave or very foolish. I'd like to know which.",
            "Вы либо очень смелая, либо очень безрассудная. Хотелось бы знать, что из двух."), "vera")
    c.jump("Market")

    c.block("Apart", "Opposite ends")
    c.change(CHARM, "charm", 1)
    c.say(L("You seat them forty guests apart, with a brass band in between. Both thank you. Neither means it.",
            "Вы сажаете их через сорок гостей друг от друга, а между ними — духовой оркестр. Обе вас благодарят. "
            "Ни одна не всерьёз."))
    c.jump("Market")

    c.block("Market", "The lantern market")
    c.save_point("market", L("The lantern market", "Рынок фонариков"))
    c.background(MARKET, 1)
    c.emotion("Normal")
    c.say(L("In the evening Leo walks you to the market in the old town, to buy paper lanterns for the pier.",
            "Вечером Лео ведёт вас на рынок в старом городе — купить бумажные фонарики для причала."))
    c.say(L("Red lanterns mean luck, the old man says. White ones mean a wish. Gold ones… you'd have to ask your heart.",
            "Красные фонарики — к удаче, говорит старик. Белые — к желанию. Золотые… это уж спросите у сердца."))
    c.say(L("Leo is looking at the gold one. Then he is looking at you.",
            "Лео смотрит на золотой фонарик. Потом — на вас."))
    c.menu(L("Buy a hundred red lanterns", "Купить сто красных фонариков"), "Red")
    c.menu(L("Buy white ones, for wishes", "Купить белые, для желаний"), "White")
    paid(c, 20, L("Buy the gold lantern for Leo", "Купить Лео золотой фонарик"), "Gold")

    c.block("Red", "Red lanterns")
    c.change(NERVE, "nerve", 1)
    c.say(L("A hundred red lanterns, and a receipt as long as your arm. Luck is expensive this year.",
            "Сто красных фонариков и чек длиной в руку. Удача в этом году недешёвая."))
    c.jump("Evening")

    c.block("White", "White lanterns")
    c.change(CHARM, "charm", 1)
    c.say(L("White lanterns, then. Leo asks what you'll wish for. You tell him that's not how wishes work.",
            "Значит, белые. Лео спрашивает, что вы загадаете. Вы отвечаете, что желания так не работают."))
    c.jump("Evening")

    c.block("Gold", "The gold lantern")
    c.change(HEART, "heart", 2)
    c.emotion("blushing")
    c.say(L("You buy the gold lantern and put it into his hands before you can think better of it.",
            "Вы покупаете золотой фонарик и вкладываете его Лео в руки, пока не успели передумать."))
    c.say(L("Nobody has ever bought me a lantern. I'll keep it lit. That's a promise.",
            "Мне никто никогда не покупал фонариков. Я буду держать его зажжённым. Обещаю."), "leo")
    c.jump("Evening")

    c.block("Evening", "Walking back")
    c.save_point("evening", L("Walking back", "Дорога назад"))
    c.background(MARKET, 0)
    c.emotion("Smile")
    c.say(L("On the way back a stall sells combs of carved shell. Leo holds one up against your hair.",
            "По дороге назад в лавке продают гребни из резной ракушки. Лео прикладывает один к вашим волосам."))
    c.unlock(ITEMS, ["item_Hair_curls"])
    c.upper(L("New look unlocked: Beach curls", "Новый образ: пляжные кудри"))
    c.if_("heart", ">=", 3)
    c.say(L("You'd look good in curls. You'd look good in anything. Forget I said that.",
            "Вам пойдут кудри. Вам всё пойдёт. Забудьте, что я сказал."), "leo")
    c.else_()
    c.say(L("Curls. For the wedding. Professionally speaking.",
            "Кудри. Для свадьбы. Чисто профессиональное мнение."), "leo")
    c.end()
    c.middle(L("Three days to the wedding", "До свадьбы три дня"),
             L("The lanterns are ready. The plan is drawn for the twelfth and final time. You are humming his song.",
               "Фонарики готовы. План нарисован в двенадцатый и последний раз. Вы напеваете его песню."))
    c.complete()
    return c


def chapter3():
    c = new_chapter("summer-contract-s1e3", L("Lanterns on the Pier", "Фонарики на причале"))
    c.variable("brave", "bool", False)
    prelude(c, PIER, "night")
    c.middle(L("The night before the rehearsal", "Ночь перед репетицией"),
             L("The pier runs out into the bay like a sentence nobody has finished.",
               "Причал уходит в бухту, как фраза, которую никто не договорил."))
    c.jump("Pier")

    c.block("Pier", "On the pier")
    c.save_point("pier", L("On the pier", "На причале"))
    c.background(PIER, 0)
    c.emotion("Normal")
    c.say(L("You hang the last lantern at midnight. The whole pier glows, and the water glows back.",
            "Последний фонарик вы вешаете в полночь. Весь причал светится, и вода светится в ответ."))
    c.say(L("Leo sits on the edge with his shoes off, his feet almost in the sea.",
            "Лео сидит на краю, сняв ботинки, почти касаясь ногами моря."))
    c.say(L("Can I tell you something? I never wanted to plan weddings. I wanted to build boats.",
            "Можно я вам кое-что скажу? Я никогда не хотел устраивать свадьбы. Я хотел строить лодки."), "leo")
    c.if_("nerve", ">=", 2)
    c.set("brave", "=", True)
    c.end()
    c.say(L("The lanterns sway. The sea is very quiet.", "Фонарики покачиваются. Море совсем тихое."))
    c.menu(L("Sit down beside him", "Сесть рядом с ним"), "Beside")
    c.menu(L("Kiss him", "Поцеловать его"), "Kiss", interactable=var("brave"))
    paid(c, 25, L("Jump into the sea together", "Прыгнуть в море вместе"), "Jump")

    c.block("Beside", "Beside him")
    c.change(CHARM, "charm", 1)
    c.say(L("You sit down beside him and dangle your feet over the water. You talk about boats until the lanterns burn low.",
            "Вы садитесь рядом и свешиваете ноги над водой. Вы говорите о лодках, пока фонарики не догорают."))
    c.change(HEART, "heart", 1)
    c.jump("Letter")

    c.block("Kiss", "The kiss")
    c.set("kissed", "=", 1)
    c.emotion("blushing")
    c.say(L("You kiss him. He tastes of salt and lemonade, and for a moment the lanterns are the only sound in the world.",
            "Вы целуете его. У него вкус соли и лимонада, и на мгновение во всём мире слышно только, как шуршат фонарики."))
    c.change(HEART, "heart", 2)
    c.jump("Letter")

    c.block("Jump", "Into the sea")
    c.set("kissed", "=", 1)
    c.change(NERVE, "nerve", 1)
    c.emotion("Surprised")
    c.say(L("You grab his hand and jump. The sea is warm and full of light; you come up laughing, and he kisses "
            "you before you have caught your breath.",
            "Вы хватаете его за руку и прыгаете. Море тёплое и полно света; вы выныриваете со смехом, и он целует "
            "вас прежде, чем вы успеваете отдышаться."))
    c.change(HEART, "heart", 2)
    c.jump("Letter")

    c.block("Letter", "A folded paper")
    c.save_point("letter", L("A folded paper", "Сложенный листок"))
    c.background(PIER, 0)
    c.emotion("Confused")
    c.say(L("When he goes to fetch towels, a folded paper slips out of his jacket. The letterhead says "
            "“Castell Family — Agreement”.",
            "Когда он уходит за полотенцами, из его пиджака выпадает сложенный листок. На бланке написано "
            "«Семья Кастель — соглашение»."))
    c.say(L("You shouldn't read it. You read the first line anyway.",
            "Читать не следует. Вы всё равно читаете первую строку."))
    c.emotion("Sad")
    c.say(L("{i}The planner undertakes that the wedding of Thomas Castell will not take place.{/i}",
            "{i}Организатор обязуется, что свадьба Томаса Кастеля не состоится.{/i}"))
    c.upper(L("Season 1 is over. Next: The Other Contract", "Первый сезон окончен. Дальше: «Другой договор»"), 3)
    c.middle(L("The other contract", "Другой договор"),
             L("Behind you, on the pier, Leo is coming back with two towels and your favourite song on his lips.",
               "Позади, на причале, Лео возвращается с двумя полотенцами и напевает вашу любимую песню."))
    c.complete()
    return c


def chapter4():
    c = new_chapter("summer-contract-s2e1", L("The Other Contract", "Другой договор"))
    c.variable("sharp", "bool", False)
    prelude(c, PIER, "night")
    c.middle(L("Two days to the wedding", "До свадьбы два дня"),
             L("You have not slept. The paper is still in your pocket, folded very small.",
               "Вы не спали. Листок всё ещё у вас в кармане, сложенный в крошечный квадрат."))
    c.jump("Confront")

    c.block("Confront", "The paper")
    c.save_point("confront", L("The paper", "Листок"))
    c.background(PIER, 0)
    c.emotion("Sad")
    c.say(L("You hold the paper out to him. He goes pale under the sunburn.",
            "Вы протягиваете ему листок. Под загаром он бледнеет."))
    c.say(L("My mother wrote that. I signed it before I met Mila. Before I met you.",
            "Это писала моя мать. Я подписал его до того, как познакомился с Милой. До того, как познакомился с вами."), "leo")
    c.if_("kissed", "==", 1)
    c.say(L("Last night was not part of any contract. I need you to know that.",
            "Вчерашняя ночь не была частью никакого договора. Мне нужно, чтобы вы это знали."), "leo")
    c.end()
    c.if_("leoPaid", "==", 1)
    c.say(L("The roses. I paid for them. Would a saboteur buy the last coral roses on the coast?",
            "Розы. Я за них заплатил. Стал бы диверсант покупать последние коралловые розы на побережье?"), "leo")
    c.end()
    c.if_("heart", ">=", 3)
    c.set("sharp", "=", True)
    c.end()
    c.say(L("He waits. The gulls don't.", "Он ждёт. Чайки — нет."))
    c.menu(L("“I believe you.”", "«Я вам верю»"), "Believe")
    c.menu(L("“Mila has to know.”", "«Мила должна знать»"), "TellMila")
    paid(c, 20, L("Read the whole contract first", "Сначала прочитать договор целиком"), "ReadAll")

    c.block("Believe", "Belief")
    c.change(HEART, "heart", 1)
    c.emotion("Smile")
    c.say(L("You tear the paper in half, then in half again, and let the wind take it over the bay.",
            "Вы рвёте листок пополам, потом ещё раз пополам и отдаёте ветру над бухтой."))
    c.jump("Terrace")

    c.block("TellMila", "The truth for Mila")
    c.set("toldMila", "=", 1)
    c.change(NERVE, "nerve", 1)
    c.say(L("Then we tell her together. Today.", "Тогда мы скажем ей вместе. Сегодня."), "leo")
    c.jump("Terrace")

    c.block("ReadAll", "The small print")
    c.change(NERVE, "nerve", 1)
    c.emotion("Surprised")
    c.say(L("At the bottom, in Leo's handwriting, dated the day you met: {i}I withdraw from this agreement. "
            "— L. C.{/i}",
            "Внизу, почерком Лео, датой дня вашего знакомства: {i}Я отказываюсь от этого соглашения. — Л. К.{/i}"))
    c.change(HEART, "heart", 2)
    c.jump("Terrace")

    c.block("Terrace", "Mila's terrace")
    c.save_point("terrace", L("Mila's terrace", "Терраса Милы"))
    c.background(TERRACE, 1)
    c.emotion("Normal")
    c.if_("toldMila", "==", 1)
    c.say(L("Mila listens to all of it without a word. Then she laughs until she cries.",
            "Мила выслушивает всё молча. Потом смеётся до слёз."), "mila")
    c.say(L("Tom's mother tried to stop our wedding with a contract? She should have tried a hurricane.",
            "Мать Тома пыталась сорвать нашу свадьбу договором? Ей стоило попробовать ураган."), "mila")
    c.else_()
    c.say(L("Mila is trying on veils and pretending not to notice that you and Leo keep looking at each other.",
            "Мила примеряет фату и делает вид, что не замечает, как вы с Лео переглядываетесь."), "mila")
    c.end()
    c.say(L("Mrs Castell arrives at noon, in sunglasses, with an apology nobody expected.",
            "В полдень появляется госпожа Кастель — в тёмных очках и с извинениями, которых никто не ждал."))
    c.say(L("I was wrong about this wedding. I would like to make it up to the bride.",
            "Я ошибалась насчёт этой свадьбы. Я хотела бы загладить вину перед невестой."), "vera")
    c.menu(L("Accept her help", "Принять её помощь"), "Accept")
    c.menu(L("Ask her to apologise to Leo", "Попросить её извиниться перед Лео"), "Apology", interactable=var("sharp"))

    c.block("Accept", "Her help")
    c.change(CHARM, "charm", 1)
    c.say(L("She offers the family's old silk, the colour of sunset, for the bridesmaids.",
            "Она предлагает старинный семейный шёлк цвета заката — для подружек невесты."))
    c.jump("Silk")

    c.block("Apology", "An apology")
    c.change(HEART, "heart", 1)
    c.say(L("She takes off her sunglasses and says sorry to her son, properly, for the first time in years.",
            "Она снимает очки и впервые за много лет по-настоящему просит у сына прощения."))
    c.say(L("Then she offers the family's old silk, the colour of sunset, for the bridesmaids.",
            "Потом она предлагает старинный семейный шёлк цвета заката — для подружек невесты."))
    c.jump("Silk")

    c.block("Silk", "Sunset silk")
    c.unlock(ITEMS, ["item_Dress_silk"])
    c.upper(L("New look unlocked: Sunset silk", "Новый образ: закатный шёлк"))
    c.emotion("Smile")
    c.middle(L("The forecast", "Прогноз"),
             L("That evening the radio mentions a storm “somewhere out at sea”. Nobody is listening.",
               "Вечером по радио говорят о шторме «где-то в открытом море». Никто не слушает."))
    c.complete()
    return c


def chapter5():
    c = new_chapter("summer-contract-s2e2", L("The Storm", "Шторм"))
    c.variable("steady", "bool", False)
    prelude(c, STORM, "night")
    c.middle(L("The eve of the wedding", "Канун свадьбы"),
             L("The storm was not somewhere out at sea. It is here.",
               "Шторм был вовсе не в открытом море. Он здесь."))
    c.jump("Wind")

    c.block("Wind", "The wind")
    c.save_point("wind", L("The wind", "Ветер"))
    c.background(STORM, 0)
    c.emotion("Surprised")
    c.say(L("At midnight the wind tears the flower arch off the cliff and throws it into the garden. Chairs roll "
            "down the lawn like tumbleweed.",
            "В полночь ветер срывает цветочную арку со скалы и швыряет её в сад. Стулья катятся по лужайке, как перекати-поле."))
    c.say(L("The wedding is at four. We have fifteen hours and no arch.",
            "Свадьба в четыре. У нас пятнадцать часов и ни одной арки."), "leo")
    c.if_("nerve", ">=", 3)
    c.set("steady", "=", True)
    c.end()
    c.say(L("Mila is on the phone, crying. What do you do?", "Мила плачет в телефон. Что вы делаете?"))
    c.menu(L("Move the wedding indoors", "Перенести свадьбу под крышу"), "Indoors")
    c.menu(L("Rebuild the arch on the cliffs", "Построить арку на скалах заново"), "Rebuild", interactable=var("steady"))
    paid(c, 30, L("Wake every fisherman in the bay", "Разбудить всех рыбаков бухты"), "Fishermen")

    c.block("Indoors", "Indoors")
    c.change(CHARM, "charm", 1)
    c.say(L("You ring the old ballroom of the Juniper Hotel. It is free, it is dusty, and it smells of 1962.",
            "Вы звоните в старый бальный зал гостиницы «Можжевельник». Он свободен, пыльный и пахнет шестьдесят вторым годом."))
    c.say(L("Leo shakes his head. Mila always wanted the cliffs. So you build the arch anyway, in the rain.",
            "Лео качает головой: Мила всегда мечтала о скалах. И вы всё равно строите арку — под дождём."))
    c.jump("Night")

    c.block("Rebuild", "Rebuilding")
    c.change(NERVE, "nerve", 1)
    c.change(HEART, "heart", 1)
    c.emotion("Normal")
    c.say(L("You pull on a raincoat and drag the arch back up the hill with Leo, one broken rose at a time.",
            "Вы натягиваете дождевик и вместе с Лео тащите арку обратно на холм — по одной сломанной розе за раз."))
    c.jump("Night")

    c.block("Fishermen", "The fishermen")
    c.change(CHARM, "charm", 1)
    c.change(NERVE, "nerve", 1)
    c.say(L("You knock on every door along the harbour. By two o'clock there are thirty fishermen on the cliff, "
            "holding the arch down with ropes and singing.",
            "Вы стучите во все двери вдоль гавани. К двум часам ночи на скале уже тридцать рыбаков: они держат "
            "арку верёвками и поют."))
    c.jump("Night")

    c.block("Night", "The long night")
    c.save_point("night", L("The long night", "Долгая ночь"))
    c.background(GARDEN, 1)
    c.emotion("Normal")
    c.if_("peace", "==", 1)
    c.say(L("At three in the morning Aunt Rosa and Mrs Castell arrive together, in matching raincoats, with a "
            "thermos of cocoa and a box of spare roses.",
            "В три часа ночи тётя Роза и госпожа Кастель приходят вместе, в одинаковых дождевиках, с термосом какао "
            "и коробкой запасных роз."))
    c.say(L("We made our peace at your table, dear. The least we can do is hold a ladder.",
            "Мы помирились за вашим столом, милая. Самое меньшее, что мы можем, — подержать лестницу."), "rosa")
    c.change(CHARM, "charm", 1)
    c.else_()
    c.say(L("At three in the morning Aunt Rosa arrives with a thermos of cocoa. Mrs Castell, she says, is “sleeping "
            "through it, naturally”.",
            "В три часа ночи приходит тётя Роза с термосом какао. Госпожа Кастель, по её словам, «разумеется, спит»."))
    c.end()
    c.say(L("By dawn the arch stands again, crooked and soaked and more beautiful than before.",
            "К рассвету арка снова стоит — кривая, промокшая и красивее прежнего."))
    c.say(L("Leo wraps his jacket round your shoulders. Neither of you says anything for a while.",
            "Лео укрывает вас своим пиджаком. Какое-то время вы оба молчите."))
    c.emotion("blushing")
    c.say(L("You have rose petals in your hair. Don't take them out.",
            "У вас в волосах лепестки роз. Не вынимайте их."), "leo")
    c.unlock(ITEMS, ["item_Hair_braid", "item_Makeup_golden"])
    c.upper(L("New looks unlocked: Crown braid, Golden hour", "Новые образы: коса-корона, золотой час"))
    c.middle(L("The wedding day", "День свадьбы"),
             L("The sky clears at nine. At ten, Mila stops crying. At eleven, the hairdresser arrives.",
               "В девять небо проясняется. В десять Мила перестаёт плакать. В одиннадцать приезжает парикмахер."))
    c.complete()
    return c


def chapter6():
    c = new_chapter("summer-contract-s2e3", L("The Bouquet", "Букет"))
    c.variable("loved", "bool", False)
    prelude(c, CLIFFS, "day")
    c.middle(L("The wedding", "Свадьба"),
             L("Four o'clock on the cliffs of Juniper Bay. Not a cloud in the sky.",
               "Четыре часа дня на скалах Можжевеловой бухты. На небе ни облачка."))
    c.jump("Dressing")

    c.block("Dressing", "Getting ready")
    c.save_point("dressing", L("Getting ready", "Сборы"))
    c.background(CLIFFS, 0)
    c.emotion("Smile")
    c.say(L("An hour before the ceremony Mila sits you down in front of the mirror. Your turn.",
            "За час до церемонии Мила усаживает вас перед зеркалом. Теперь ваша очередь."), "mila")
    select_item(c, L("Your dress for the wedding", "Ваше платье для свадьбы"),
                ["item_Dress_silk"], ["item_Dress_sundress", "item_Dress_jumpsuit", "item_Dress_silk"])
    c.say(L("And your hair. Something that survives a cliff-top wind.",
            "Теперь причёска. Такая, чтобы пережила ветер на скале."), "mila")
    select_item(c, L("Your hair for the wedding", "Ваша причёска для свадьбы"),
                ["item_Hair_braid"], ["item_Hair_ponytail", "item_Hair_curls", "item_Hair_braid"])
    c.jump("Ceremony")

    c.block("Ceremony", "The ceremony")
    c.save_point("ceremony", L("The ceremony", "Церемония"))
    c.background(CLIFFS, 1)
    c.emotion("Normal")
    c.say(L("Mila walks down the aisle to the song Leo has been humming all week. Tom cries first; the fishermen "
            "cry loudest.",
            "Мила идёт к алтарю под ту самую песню, которую Лео напевал всю неделю. Том плачет первым, рыбаки — громче всех."))
    c.say(L("I promise to love you in storms and in July, which around here are the same thing.",
            "Обещаю любить тебя в шторм и в июле, а здесь это одно и то же."), "tom")
    c.if_("toldMila", "==", 1)
    c.say(L("In her toast Mila thanks “the two planners who told me the truth”. Mrs Castell raises her glass first.",
            "В своём тосте Мила благодарит «двух организаторов, которые сказали мне правду». Госпожа Кастель первой "
            "поднимает бокал."), "mila")
    c.else_()
    c.say(L("In her toast Mila thanks “the two planners who never once agreed”. Everybody laughs except Leo, "
            "who is looking at you.",
            "В своём тосте Мила благодарит «двух организаторов, которые ни разу ни в чём не согласились». Смеются "
            "все, кроме Лео: он смотрит на вас."), "mila")
    c.end()
    c.if_("heart", ">=", 5)
    c.set("loved", "=", True)
    c.end()
    c.say(L("Then Mila turns her back to the guests and lifts the bouquet.",
            "Потом Мила поворачивается к гостям спиной и поднимает букет."))
    c.emotion("Surprised")
    c.menu(L("Step aside and let someone else catch it", "Отойти и дать поймать другим"), "Aside")
    c.menu(L("Catch the bouquet", "Поймать букет"), "Catch")
    paid(c, 30, L("Ask Leo for the first dance", "Пригласить Лео на первый танец"), "Dance")

    c.block("Aside", "Stepping aside")
    c.change(CHARM, "charm", 1)
    c.say(L("You step aside. The bouquet sails over every outstretched hand — and Leo catches it.",
            "Вы отходите в сторону. Букет пролетает над всеми протянутыми руками — и его ловит Лео."))
    c.jump("Sunset")

    c.block("Catch", "The catch")
    c.change(NERVE, "nerve", 1)
    c.say(L("You jump higher than a bridesmaid in silk should be able to, and the bouquet lands in your arms.",
            "Вы прыгаете выше, чем положено подружке невесты в шёлке, и букет падает вам в руки."))
    c.jump("Sunset")

    c.block("Dance", "The first dance")
    c.change(HEART, "heart", 2)
    c.set("loved", "=", True)
    c.emotion("blushing")
    c.say(L("You hold out your hand before the band has even started. Leo takes it as if he had been waiting all week.",
            "Вы протягиваете ему руку ещё до того, как заиграл оркестр. Лео берёт её так, будто ждал этого всю неделю."))
    c.jump("Sunset")

    c.block("Sunset", "Sunset over the bay")
    c.save_point("sunset", L("Sunset over the bay", "Закат над бухтой"))
    c.background(TERRACE, 1.5)
    c.emotion("Smile")
    c.say(L("Later, on the terrace where it all began, the guests have gone and the lanterns are still lit.",
            "Позже, на террасе, где всё началось, гости разошлись, а фонарики ещё горят."))
    c.if_("loved", "==", True)
    c.say(L("I have a new contract for you. One signature. No end date.",
            "У меня для вас новый договор. Одна подпись. Без срока окончания."), "leo")
    c.say(L("He holds out your pen. It has been in his pocket all week.",
            "Он протягивает вам вашу ручку. Всю неделю она лежала у него в кармане."))
    c.emotion("blushing")
    c.say(L("You sign. He signs under you. This time you don't mind at all.",
            "Вы подписываете. Он подписывается под вами. На этот раз вы совсем не против."))
    c.elif_("kissed", "==", 1)
    c.say(L("I'm building a boat this winter. It needs a name, and somebody to sail it with.",
            "Этой зимой я строю лодку. Ей нужно имя и кто-то, с кем на ней ходить."), "leo")
    c.say(L("You tell him you'll think about it. You both know you already have.",
            "Вы отвечаете, что подумаете. Вы оба знаете, что уже подумали."))
    c.else_()
    c.say(L("Same time next summer? Somebody has to stop you colour-coding the seating plan.",
            "Следующим летом — снова вместе? Кто-то же должен мешать вам раскрашивать план рассадки."), "leo")
    c.say(L("You shake his hand, firmly, like a contract, and this time you are the one who grins.",
            "Вы пожимаете ему руку — крепко, как договор, — и на этот раз ухмыляетесь вы."))
    c.end()
    c.middle(L("The end", "Конец"),
             L("The summer is over. The contract is fulfilled. Juniper Bay will remember this wedding for years — and so will you.",
               "Лето кончилось. Договор исполнен. Можжевеловая бухта будет помнить эту свадьбу много лет — и вы тоже."))
    c.complete()
    return c


def postcard():
    """The bonus chapter: a year later."""
    c = new_chapter("summer-postcard-s1e1", L("A Postcard from Juniper Bay", "Открытка из Можжевеловой бухты"))
    prelude(c, BEACH, "day")
    c.middle(L("One year later", "Год спустя"),
             L("A postcard arrives with a picture of a small blue boat and three words: {i}Come and see.{/i}",
               "Приходит открытка: на ней маленькая синяя лодка и три слова: {i}Приезжай и посмотри.{/i}"))
    c.input_name(L("Your name", "Ваше имя"), "heroName")
    c.jump("Harbour")

    c.block("Harbour", "Back in the bay")
    c.save_point("harbour", L("Back in the bay", "Снова в бухте"))
    c.background(BEACH, 0)
    c.emotion("Surprised")
    c.say(L("{$heroName}! You came. She's finished. She only needs a name.",
            "{$heroName}! Ты приехала. Она готова. Ей не хватает только имени."), "leo")
    c.say(L("The boat is blue, a little crooked, and the most beautiful thing on the beach.",
            "Лодка синяя, чуть кривоватая и самая красивая на всём пляже."))
    c.menu(L("Name her “The Contract”", "Назвать её «Договор»"), "Contract")
    c.menu(L("Name her “Coral”", "Назвать её «Коралл»"), "Coral")
    paid(c, 10, L("Break a bottle of lemonade on her bow", "Разбить о нос бутылку лимонада"), "Lemonade")

    c.block("Contract", "The Contract")
    c.change(CHARM, "charm", 1)
    c.emotion("Smile")
    c.say(L("The Contract. Signed, sealed, seaworthy.", "«Договор». Подписан, скреплён, на плаву."), "leo")
    c.jump("Sail")

    c.block("Coral", "Coral")
    c.change(NERVE, "nerve", 1)
    c.emotion("Smile")
    c.say(L("Coral. Aunt Rosa will be unbearable about it.", "«Коралл». Тётя Роза теперь будет невыносима."), "leo")
    c.jump("Sail")

    c.block("Lemonade", "Lemonade")
    c.change(HEART, "heart", 1)
    c.emotion("blushing")
    c.say(L("The bottle bursts in a shower of bubbles. Leo laughs so hard he has to sit down in the sand.",
            "Бутылка лопается фонтаном пузырьков. Лео смеётся так, что садится прямо на песок."))
    c.jump("Sail")

    c.block("Sail", "Out to sea")
    c.save_point("sail", L("Out to sea", "В море"))
    c.background(PIER, 1)
    c.emotion("Normal")
    c.say(L("You sail out past the pier at dusk. The lanterns are still there; somebody lights them every night.",
            "В сумерках вы выходите в море мимо причала. Фонарики всё ещё там: кто-то зажигает их каждый вечер."))
    c.upper(L("Postcard kept: A boat named for the summer", "Открытка сохранена: лодка в честь лета"))
    c.middle(L("Juniper Bay", "Можжевеловая бухта"),
             L("Some contracts end. The good ones get renewed every summer.",
               "Одни договоры заканчиваются. Хорошие продлеваются каждое лето."))
    c.complete()
    return c


# Story infos and the collection ----------------------------------------------------------

def _seasons(story, seasons):
    return [{"seriesInfo": [{"chapterName": name, "storyPrefabAsset": L(f"stories/{story}/chapters/{stem}.EN.json",
                                                                        f"stories/{story}/chapters/{stem}.RU.json")}
                            for stem, name in season]} for season in seasons]


SKINS = [("sun", L("Sunny", "Солнечная")), ("shore", L("Shore", "Бронзовая")), ("pearl", L("Pearl", "Жемчужная"))]
EMOTIONS = ["Normal", "Smile", "Surprised", "Confused", "Sad", "blushing"]
ITEM_LIST = [
    ("Makeup", "sunkissed", L("Sun-kissed freckles", "Солнечные веснушки"), 0),
    ("Makeup", "coral", L("Coral glow", "Коралловое сияние"), 20),
    ("Makeup", "golden", L("Golden hour", "Золотой час"), 30),
    ("Dress", "sundress", L("Daisy sundress", "Сарафан с ромашками"), 0),
    ("Dress", "jumpsuit", L("Linen jumpsuit", "Льняной комбинезон"), 35),
    ("Dress", "silk", L("Sunset silk", "Закатный шёлк"), 50),
    ("Hair", "ponytail", L("Copper ponytail", "Медный хвост"), 0),
    ("Hair", "curls", L("Beach curls", "Пляжные кудри"), 25),
    ("Hair", "braid", L("Crown braid", "Коса-корона"), 30),
]


def _collection():
    return {
        "format": 1,
        "characterSkins": [
            {"skinName": name, "skinID": sid, "emotions": [
                ({"emotion": "Custom", "emotionID": e} if e[0].islower() else {"emotion": e})
                | {"sprite": f"{ART}/heroine/{sid}/{e.lower()}.svg"} for e in EMOTIONS]}
            for sid, name in SKINS],
        "items": [{"itemName": name, "itemType": kind, "itemID": iid, "itemPrice": price,
                   "itemSprite": f"{ART}/items/{kind.lower()}-{iid}.svg"}
                  for kind, iid, name, price in ITEM_LIST],
    }


SUMMER_CONTRACT = {
    "id": "summer-contract",
    "info": {
        "format": 1,
        "storyName": L("The Summer Contract", "Летний контракт"),
        "storyID": "summer-contract",
        "tags": ["romance", "comedy", "summer"],
        "mainMenuGroups": ["Spicy", "Completed"],
        "decription": L(
            "Six days, one seaside wedding, two planners who cannot stand each other. Your best friend is getting "
            "married on the cliffs of Juniper Bay, and the groom's family has hired a rival — a sunburnt, "
            "infuriating, rather charming rival.",
            "Шесть дней, одна свадьба у моря и два организатора, которые терпеть друг друга не могут. Ваша лучшая "
            "подруга выходит замуж на скалах Можжевеловой бухты, а семья жениха наняла соперника — загорелого, "
            "невыносимого и довольно обаятельного."),
        "header": f"{ART}/header.svg",
        "image": f"{ART}/cover.svg",
        "background": f"{ART}/backgrounds/terrace.svg",
        "loadingBackgrounds": [f"{ART}/loading.svg", f"{ART}/loading-lanterns.svg"],
        "changeInterval": 2,
        "fadeTime": 0.8,
        "endScreenBackground": f"{ART}/end.svg",
        "seasons": _seasons("summer-contract", [
            [("s1e1", L("Two Planners, One Wedding", "Одна свадьба, два организатора")),
             ("s1e2", L("The Seating Plan", "План рассадки")),
             ("s1e3", L("Lanterns on the Pier", "Фонарики на причале"))],
            [("s2e1", L("The Other Contract", "Другой договор")),
             ("s2e2", L("The Storm", "Шторм")),
             ("s2e3", L("The Bouquet", "Букет"))]]),
        "itemsAsset": L("stories/summer-contract/items.EN.json", "stories/summer-contract/items.RU.json"),
    },
    "items": _collection(),
}

SUMMER_POSTCARD = {
    "id": "summer-postcard",
    "info": {
        "format": 1,
        "storyName": L("A Postcard from Juniper Bay", "Открытка из Можжевеловой бухты"),
        "storyID": "summer-postcard",
        "tags": ["romance", "bonus"],
        "mainMenuGroups": ["Spicy", "BonusChapters", "Completed"],
        "decription": L(
            "A bonus chapter of The Summer Contract. A year after the wedding, a postcard calls you back to Juniper "
            "Bay: Leo has finished his boat, and she still has no name.",
            "Бонусная глава «Летнего контракта». Через год после свадьбы открытка зовёт вас обратно в Можжевеловую "
            "бухту: Лео достроил лодку, а имени у неё до сих пор нет."),
        "header": f"{ART}/postcard/header.svg",
        "image": f"{ART}/postcard/cover.svg",
        "background": f"{ART}/backgrounds/beach.svg",
        "loadingBackgrounds": [f"{ART}/loading.svg"],
        "endScreenBackground": f"{ART}/end.svg",
        "seasons": _seasons("summer-postcard", [[("s1e1", L("The Blue Boat", "Синяя лодка"))]]),
        "itemsAsset": L("stories/summer-contract/items.EN.json", "stories/summer-contract/items.RU.json"),
        "isNew": True,
    },
}

STORIES = [SUMMER_CONTRACT, SUMMER_POSTCARD]


def build(root):
    folder = f"{root}/summer-contract/chapters"
    for stem, make in (("s1e1", chapter1), ("s1e2", chapter2), ("s1e3", chapter3),
                       ("s2e1", chapter4), ("s2e2", chapter5), ("s2e3", chapter6)):
        make().write(folder, stem)
    postcard().write(f"{root}/summer-postcard/chapters", "s1e1")
