"""The Summer Contract: one chapter, a finished story."""

from chapter import Chapter, L

ART = "art/stories/summer-contract"
ITEMS = L("stories/summer-contract/items.EN.json", "stories/summer-contract/items.RU.json")
TERRACE, GARDEN = f"{ART}/backgrounds/terrace.svg", f"{ART}/backgrounds/garden.svg"
CHARM, NERVE = L("Charm", "Обаяние"), L("Nerve", "Выдержка")


def chapter1():
    c = Chapter("summer-contract-s1e1", L("Two Planners, One Wedding", "Одна свадьба, два организатора"))
    c.variable("heroName", "text", L("June", "Женя"))
    c.variable("charm", "integer", 0)
    c.variable("nerve", "integer", 0)
    c.character("heroine", L("You", "Вы"), "#E0A0FF")
    c.character("leo", L("Leo", "Лео"), "#4CCFFF")
    c.character("rosa", L("Aunt Rosa", "Тётя Роза"), "#FF8AB8")
    c.character("mila", L("Mila", "Мила"), "#F4B63E")

    c.block("Start", "Loading and set-up")
    c.wait_for_loaded()
    c.background(TERRACE, 0)
    c.stats("heroName", [(CHARM, "charm", True), (NERVE, "nerve", True)])
    c.emotion("Normal")
    c.show_heroine()
    c.story_loaded()
    c.jump("Opening")
    c.block("Opening", "The chapter opens")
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
            "Для вас коралловый и розовый ничем не отличаются. Судя по лицу Лео, для него тоже."))
    c.menu(L("“It turns coral in the evening light.”", "«Вечером, на закате, она станет коралловой»"), "Evening")
    c.menu(L("Call the florist at once", "Немедленно позвонить флористу"), "Florist")

    c.block("Evening", "Evening light")
    c.change(CHARM, "charm", 1)
    c.say(L("…In the evening light. Yes. Clever girl.", "…На закате. Да. Умница."), "rosa")
    c.jump("Sunset")

    c.block("Florist", "Coral roses")
    c.change(NERVE, "nerve", 1)
    c.say(L("You ring the florist and order coral roses, the last on the coast. When you aren't looking, Leo "
            "quietly pays for the delivery.",
            "Вы звоните флористу и заказываете коралловые розы — последние на всём побережье. Пока вы не видите, "
            "Лео тихо оплачивает доставку."))
    c.jump("Sunset")

    c.block("Sunset", "Sunset on the terrace")
    c.save_point("sunset", L("Sunset on the terrace", "Закат на террасе"))
    c.background(TERRACE, 1)
    c.emotion("Smile")
    c.say(L("Bridesmaid-planner uniform. Linen, because it's July. Don't argue.",
            "Форма подружки невесты и организатора. Лён, потому что июль. Не спорь."), "mila")
    c.unlock(ITEMS, ["item_Dress_jumpsuit"])
    c.upper(L("New look unlocked: Linen jumpsuit", "Новый образ: льняной комбинезон"))
    c.say(L("Truce? For Mila's sake. Six days, one wedding, no sabotage.",
            "Перемирие? Ради Милы. Шесть дней, одна свадьба, никаких диверсий."), "leo")
    c.if_("charm", ">", 1)
    c.say(L("You shake his hand. It is warm, and one of you holds on a second too long.",
            "Вы пожимаете ему руку. Она тёплая, и кто-то из вас держит её на секунду дольше, чем нужно."))
    c.else_()
    c.say(L("You shake his hand, firmly, like a contract. He grins as if you had just lost an argument.",
            "Вы пожимаете ему руку — крепко, как при подписании договора. Он ухмыляется, будто вы только что проиграли спор."))
    c.end()
    c.middle(L("Six days later", "Шесть дней спустя"),
             L("The wedding is perfect. The arch is coral. And when the bouquet flies, it is Leo who catches it, "
               "and without a word he hands it to you.",
               "Свадьба безупречна. Арка коралловая. А когда летит букет, его ловит Лео — и молча протягивает вам."))
    c.complete()
    return c


def build(root):
    chapter1().write(f"{root}/summer-contract/chapters", "s1e1")
