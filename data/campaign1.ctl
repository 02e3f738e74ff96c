# The normal campaign, made by scripts/build-campaigns from its mission list: edit there.
# Read by the game's LoadCampaign and checked by: orvandel-duel campaign check FILE
$Section Missions
  $Section Mission1
    Title       "Smoke over Greenhollow"
    Face        8
    Description         "The message was true: the dead walk in Greenhollow. Skeletons hold the village green, and a goblin catapult stands behind them, hurling stones at the houses. Only a few brave peasants still stand between the dead and their homes. Lead them, young mage, and drive every last creature out of the village."
    msgAfter    "The last skeleton falls apart in the ashes. The villagers come out of their cellars and thank you; their strongest men will follow you. The elder says the dead came along the river, from the old mill at the ford."
    Opponent    "Grave Robber"
    Goal        "KILLALL"
    Deck        "70,72"
    Conditions          "SLOT01=137;SLOT02=137;SLOT07=70/1/8;SLOT08=72/1/11;SLOT09=72/1/11;SLOT10=16/1/18;MANA=0,0,0,1,0;MANAGROWTH=0,0,0,0,0"
    unlocks     "2"
    reveals     ""
    reward      "137"
    location    "470,1150"
  $EndOfSection
  $Section Mission2
    Title       "The Mill at the Ford"
    Face        16
    Description         "At the old mill a gravedigger has turned to dark magic. He raises the drowned from the river and hides in the mill behind a ward of stone. Break his ward: bring down the tower he has built, and the dead he called will fall with it."
    msgAfter    "Mordo flees into the woods, cursing. Among his papers you find a letter signed with a black seal: 'The Circle will send its children. Lead them into the Whispering Wood.' Someone greater stands behind the gravedigger."
    Opponent    "Mordo the Gravedigger"
    Goal        ""
    Deck        "70,72"
    Conditions          "SLOT08=72;SLOT12=0/0/16;MANA=0,0,0,3,0;MANAGROWTH=0,0,0,0,0"
    unlocks     "3"
    reveals     ""
    reward      "R1"
    location    "640,1270"
  $EndOfSection
  $Section Mission3
    Title       "The Whispering Wood"
    Face        22
    Description         "The trees whisper of a man in grey who fled between them with the dead at his heels. Mordo waits for you in a clearing, and this time he has learned to raise skeleton archers, who shoot from behind the others. Strike the archers first."
    msgAfter    "Mordo is beaten at last and swears he only served. 'Morvath,' he whispers, 'the Lich of the Crown. He wants the Circle's towers.' Then his heart gives out. A young dryad watches you from the trees and follows you for a while."
    Opponent    "Mordo the Gravedigger"
    Goal        "KILLALL"
    Deck        "70,120"
    Conditions          "SLOT08=70;SLOT10=120/3/6;MANA=0,0,0,1,0;MANAGROWTH=0,0,0,0,0"
    unlocks     "4"
    reveals     ""
    reward      "128"
    location    "560,930"
  $EndOfSection
  $Section Mission4
    Title       "The Old Oak"
    Face        7
    Description         "In the middle of the forest stands the Old Oak, older than the Circle itself. The dryads who live in it are afraid, and they will talk only to a mage who comes without a weapon. Go and listen to them; there is no fight here."
    msgAfter    "The dryads tell you of Morvath: once a mage of the Circle, cast out for his experiments with death. His dead gather in the east, beyond the hills. The dryads teach you to keep the strength of the forest within you."
    Goal        "NONE"
    unlocks     "5"
    reveals     ""
    reward      "R7"
    location    "300,1000"
  $EndOfSection
  $Section Mission5
    Title       "The Bridge of Stone"
    Face        29
    Description         "The only road east crosses the river at Stonebridge, and the dead have taken it. A line of zombies holds the bridge; they heal their wounds every turn, so blows that are spread thin do nothing. Kill them one by one, and quickly."
    msgAfter    "The bridge is free again. In the warden's hut you find a bundle of ice-tipped arrows, spelled by some mage of the north. The road east lies open, but the forest folk have asked for you once more."
    Opponent    "Bridge Warden"
    Goal        "KILLALL"
    Deck        "72"
    Conditions          "SLOT07=72;SLOT08=72;SLOT10=16/2/12;MANA=0,0,0,3,0;MANAGROWTH=0,0,0,0,0"
    unlocks     "6"
    reveals     ""
    reward      "126"
    location    "820,1120"
  $EndOfSection
  $Section Mission6
    Title       "The Elven Glade"
    Face        11
    Description         "The elves of the glade will not let a stranger pass, and their leader, the Thornmother, tests every mage who asks for help. She fights with archers and dwarven friends. Beat her fairly, and the dryads of the glade will fight for you."
    msgAfter    "The Thornmother laughs and lowers her bow. 'You will do.' The dryads of the glade join you: grown dryads now, who strike every enemy at once. Your little dryad stays behind with her sisters."
    Opponent    "Thornmother"
    Goal        ""
    Deck        "50,52"
    Conditions          "SLOT08=52;SLOT12=0/0/18;MANA=0,0,6,0,0;MANAGROWTH=0,0,0,0,0"
    unlocks     "7"
    reveals     "8"
    reward      "49;-128;HP+2"
    location    "160,760"
  $EndOfSection
  $Section Mission7
    Title       "The Crossroads"
    Face        31
    Description         "At the crossroads a herald in black waits for you, with a message from Morvath himself: turn back, or be buried here. The herald commands a small army of the dead, and more of them rise at his call. Break the herald's tower."
    msgAfter    "The herald burns to dust, but his message stays with you. The Circle must hear of this. Far to the north goblins have been seen marching south, and they carry black banners."
    Opponent    "Black Herald"
    Goal        ""
    Deck        "70,72,120"
    Conditions          "SLOT08=70;SLOT09=72;SLOT12=0/0/16;MANA=0,0,0,3,0;MANAGROWTH=0,0,0,0,0"
    unlocks     "8"
    reveals     ""
    reward      "R2"
    location    "780,870"
  $EndOfSection
  $Section Mission8
    Title       "Back to the Circle"
    Face        3
    Description         "You return to the Circle Tower to report. The masters listen in silence; Morvath's name has not been spoken there for forty years. They do not send an army. They send you back, with a gift, and a warning about the goblins."
    msgAfter    "Master Eldrin gives you a scroll of healing for your soldiers and teaches you to store the fire of the Circle. 'Go north,' he says. 'If Morvath buys the goblins, the whole border will burn.'"
    Goal        "NONE"
    unlocks     "9"
    reveals     ""
    reward      "R5;133"
    location    "250,1330"
  $EndOfSection
  $Section Mission9
    Title       "The Goblin Camp"
    Face        9
    Description         "The goblins have built a camp of tents and spikes at the edge of the hills. Their chief Grukk has taken Morvath's gold, and his warriors are many. Goblins are weak alone but come in crowds: burn them down before they fill the field."
    msgAfter    "Grukk surrenders and spits out the truth: the Lich paid him to guard the mountain pass. One of his shamans, tired of the chief, offers to teach you his tricks."
    Opponent    "Grukk the Goblin Chief"
    Goal        ""
    Deck        "1,121"
    Conditions          "SLOT08=1/3/10;SLOT12=0/0/20;MANA=1,0,0,0,0;MANAGROWTH=1,0,0,0,0"
    unlocks     "10"
    reveals     ""
    reward      "121"
    location    "600,640"
  $EndOfSection
  $Section Mission10
    Title       "Ember Pass"
    Face        27
    Description         "The pass through the fire mountains is blocked by goblin catapults, dug into the rocks above the road. They do not need to win: only to stop you. Destroy the two catapults, and the road to the north is yours. Their guards do not matter."
    msgAfter    "The catapults roll down into the gorge in flames. In the goblins' store you find a book of lesser fire storms, written by a goblin who could barely spell."
    Opponent    "Catapult Master"
    Goal        "SLOTS:10,11"
    Deck        "1,121"
    Conditions          "SLOT08=1/3/10;SLOT10=16/3/14;SLOT11=16/3/14;MANA=2,0,0,0,0;MANAGROWTH=0,0,0,0,0"
    unlocks     "11"
    reveals     ""
    reward      "132"
    location    "860,560"
  $EndOfSection
  $Section Mission11
    Title       "The Fire Gorge"
    Face        17
    Description         "In the gorge lives Ignar, a fire mage who left the Circle to serve whoever pays him. Morvath pays well. His tower is a Flaming Tower, and his fire drakes hunt no one but you. Keep your creatures alive, and bring his tower down."
    msgAfter    "Ignar yields. He did not know what Morvath is, he says, and as a token of peace he teaches you the mastery of fire. He also tells you the Lich has sent envoys to the frozen north."
    Opponent    "Ignar the Fire Mage"
    Goal        ""
    Deck        "1,121,131"
    Conditions          "SLOT12=15/0/20;MANA=4,0,0,0,0;MANAGROWTH=1,0,0,0,0"
    unlocks     "12"
    reveals     ""
    reward      "R12"
    location    "1080,430"
  $EndOfSection
  $Section Mission12
    Title       "Frostvale"
    Face        5
    Description         "The valley of Frostvale is white and silent. The hunters here do not trust southerners, and their snow wolves attack at once, without waiting like other creatures. Show them that a mage of the Circle does not run from wolves."
    msgAfter    "The hunters call off their wolves. Their old shaman gives you a little ice elemental: 'It melts, so use it fast.' He says strangers in black went up to the lake a week ago."
    Opponent    "Frost Hunter"
    Goal        "KILLALL"
    Deck        "25"
    Conditions          "SLOT08=25;SLOT09=25/4/8;MANA=0,4,0,0,0;MANAGROWTH=0,0,0,0,0"
    unlocks     "13"
    reveals     ""
    reward      "129"
    location    "300,520"
  $EndOfSection
  $Section Mission13
    Title       "The Frozen Lake"
    Face        32
    Description         "On the frozen lake Morvath's envoy raises the dead drowned under the ice. Each turn the ice gives up more of them. There is no tower to break: kill every creature on the lake before they outnumber you."
    msgAfter    "The envoy sinks through the ice with his dead. The hunters are grateful, and teach you to store the cold of the north. From the watchtower on the hill, they say, someone has watched the whole fight."
    Opponent    "Envoy of the Lich"
    Goal        "KILLALL"
    Deck        "70,72"
    Conditions          "SLOT08=72;SLOT09=70;SLOT10=120;SLOT11=120;MANA=0,0,0,1,0;MANAGROWTH=0,0,0,1,0"
    unlocks     "14"
    reveals     ""
    reward      "R6"
    location    "420,330"
  $EndOfSection
  $Section Mission14
    Title       "The North Watch"
    Face        18
    Description         "The keepers of the North Watch guard the old road to the glacier. They have seen the Lich's envoys and will not let anyone pass who has not proved himself in battle. Their keepers shoot from the walls; their tower is frozen stone."
    msgAfter    "The keepers salute you and open the road. One of the eternal keepers, bound to the watch for a hundred years, asks to go with you. Beyond the watch lies the Glacier Hall, where the Lich's envoys went."
    Opponent    "Keeper of the Watch"
    Goal        ""
    Deck        "25,126,122,28"
    Conditions          "SLOT10=122/3/10;SLOT12=0/0/28;MANA=0,4,0,0,0;MANAGROWTH=0,1,0,0,0"
    unlocks     "15"
    reveals     ""
    reward      "122"
    location    "640,250"
  $EndOfSection
  $Section Mission15
    Title       "The Glacier Hall"
    Face        39
    Description         "Deep in the ice sits the Queen of the Glacier, who has listened to the Lich's envoys. Her totem of frost wounds every creature that comes into play, so summon few and strong. Her tower is of ice and it is tall."
    msgAfter    "The Queen bows. 'The Lich promised me the south. You have shown me what the south is worth.' She gives you a frozen totem of your own and a blessing that makes you harder to kill. The north is with you now."
    Opponent    "Queen of the Glacier"
    Goal        ""
    Deck        "25,126,129,31"
    Conditions          "SLOT10=136/0/20;SLOT12=35/0/26;MANA=0,3,0,0,0;MANAGROWTH=0,1,0,0,0"
    unlocks     "16"
    reveals     ""
    reward      "136;R3"
    location    "260,180"
  $EndOfSection
  $Section Mission16
    Title       "The Dwarf Hold"
    Face        25
    Description         "The dwarves of the hills have closed their gates. Thane Borri will open them to no one: not to the Lich, and not to a mage of the Circle either. Knock on his gate the only way a dwarf respects: break the tower over his gate."
    msgAfter    "Borri opens the gate and pours you a mug of ale. 'Stubborn, like a dwarf,' he grumbles. His master gremlin, who repairs anything, will work for you now. The workshops of the hills need help, he says."
    Opponent    "Thane Borri"
    Goal        ""
    Deck        "52,96,99,104"
    Conditions          "SLOT07=96;SLOT08=52;SLOT09=104;SLOT12=0/0/34;MANA=0,0,2,0,4;MANAGROWTH=0,0,1,0,1"
    unlocks     "17"
    reveals     ""
    reward      "134"
    location    "1200,760"
  $EndOfSection
  $Section Mission17
    Title       "The Forgeworks"
    Face        15
    Description         "The Forgeworks make the weapons of the whole border. The smiths have heard of you, and they have a gift ready: a totem that turns the green of the earth into fire. Stay a day, rest, and learn how they store their power."
    msgAfter    "The smiths fit you with a flaming totem and show you how to keep a store of craft power. They also warn you: the gremlins in the yard to the east have been enslaved by a dark mage."
    Goal        "NONE"
    unlocks     "18"
    reveals     ""
    reward      "135;R9;99"
    location    "1420,820"
  $EndOfSection
  $Section Mission18
    Title       "The Gremlin Yard"
    Face        14
    Description         "In the gremlin yard a slaver named Vask keeps the little workers chained to his workshop. The workshop repairs his walls every turn, so attacks on the walls are wasted. Destroy the workshop itself, and the gremlins will be free."
    msgAfter    "The workshop falls and the gremlins dance in the ruins. Their eldest shows you a trick they use to throw sparks from far away: from now on you strike with a magic missile of your own."
    Opponent    "Slaver Vask"
    Goal        "SLOTS:10"
    Deck        "96,100,104"
    Conditions          "SLOT07=98/0/12;SLOT08=96;SLOT09=104;SLOT10=101;MANA=0,0,0,0,3;MANAGROWTH=0,0,0,0,1"
    unlocks     "19"
    reveals     ""
    reward      "R10"
    location    "1600,950"
  $EndOfSection
  $Section Mission19
    Title       "The Ruined Chapel"
    Face        23
    Description         "The chapel on the hill was burned long ago, and now a fallen priest prays there to the Lich. His prayers curse the living and heal the dead. Break his tower before his curses drain your power away."
    msgAfter    "The priest's altar cracks in two. Under it lies an old war banner of the border guard; raised again, it makes your soldiers fight harder. Beyond the chapel the barrow hills are full of walking dead."
    Opponent    "Fallen Priest"
    Goal        ""
    Deck        "70,72,81,82,120"
    Conditions          "SLOT09=72;SLOT12=80/0/45;MANA=0,0,0,4,0;MANAGROWTH=0,0,0,1,0"
    unlocks     "20"
    reveals     ""
    reward      "R13"
    location    "1270,1020"
  $EndOfSection
  $Section Mission20
    Title       "The Barrow Hills"
    Face        12
    Description         "The old kings of the border sleep in the barrows, or they did, until the Lich woke them. The Barrow King sits in the largest mound with his archers and his dark knights. There is no tower here: destroy every one of them."
    msgAfter    "The Barrow King returns to his sleep. His archers, freed from the Lich, bow to you: some of them will follow you as skeleton archers. You learn to keep the cold power of death itself, and the hills harden your skin."
    Opponent    "Barrow King"
    Goal        "KILLALL"
    Deck        "70,120,84"
    Conditions          "SLOT07=70;SLOT08=84/4/16;SLOT09=70;SLOT11=120;MANA=0,0,0,3,0;MANAGROWTH=0,0,0,1,0"
    unlocks     "21"
    reveals     ""
    reward      "120;R8;HP+3"
    location    "1010,960"
  $EndOfSection
  $Section Mission21
    Title       "The Fen"
    Face        33
    Description         "In the fens lives a witch whose thieves steal the power of every mage they strike. She has no love for the Lich, but she loves his gold. Do not let her thieves reach your walls, and break her tower."
    msgAfter    "The witch cackles and pays you in secrets: how to make your wounds close by themselves. One of her thieves, a clever rogue, decides that your side pays better."
    Opponent    "Marsh Witch"
    Goal        ""
    Deck        "130,129,72,48,34"
    Conditions          "SLOT07=34;SLOT08=130;SLOT09=72;SLOT12=0/0/40;MANA=0,4,2,2,0;MANAGROWTH=0,2,1,1,0"
    unlocks     "22"
    reveals     ""
    reward      "R4;130"
    location    "1120,1200"
  $EndOfSection
  $Section Mission22
    Title       "Raven Keep"
    Face        24
    Description         "Raven Keep guards the border of the dead lands. Its lady, Corvina, has opened the gates to the Lich, and now the dead march out of it every night. Take the keep: break its tower, and the road to the dead lands is open."
    msgAfter    "Lady Corvina falls, and with her the Lich's hold on the border. In the keep's chapel you find the old healing aura of the border knights; it heals your creatures every turn. Ahead lies the Deadwood."
    Opponent    "Lady Corvina"
    Goal        ""
    Deck        "70,72,84,120,131"
    Conditions          "SLOT08=72;SLOT12=80/0/40;MANA=1,0,0,4,0;MANAGROWTH=1,0,0,2,0"
    unlocks     "23"
    reveals     ""
    reward      "R14"
    location    "1420,1220"
  $EndOfSection
  $Section Mission23
    Title       "The Deadwood"
    Face        40
    Description         "Nothing grows in the Deadwood any more. Its warden, a hollow thing of bark and bone, curses every living creature that enters it. He has no tower; the forest is his fortress. Free the wood of every one of his servants."
    msgAfter    "The warden crumbles and the first green leaf opens on a dead branch. From the dust of the warden you take his greater curse, and the dryads give you a forcefield that turns aside blows."
    Opponent    "Hollow Warden"
    Goal        "KILLALL"
    Deck        "72,82,120,85"
    Conditions          "SLOT08=72;SLOT09=72;SLOT10=85;MANA=0,0,0,4,0;MANAGROWTH=0,0,0,1,0"
    unlocks     "24"
    reveals     ""
    reward      "R11;138"
    location    "1650,1180"
  $EndOfSection
  $Section Mission24
    Title       "The Great Cemetery"
    Face        28
    Description         "The Great Cemetery is where Morvath's army is made. Altars raise the dead from every grave, and a bone collector guards them. While the necromancers stand, new skeletons rise each turn: destroy the two necromancers."
    msgAfter    "Without the necromancers the graves stay quiet. You take their knowledge of death, which makes the spells of death cheaper for you, and an evil altar that will serve as a wall of bone."
    Opponent    "Bone Collector"
    Goal        "SLOTS:10,11"
    Deck        "70,72,77,120"
    Conditions          "SLOT08=72;SLOT10=85;SLOT11=85;MANA=0,0,0,3,0;MANAGROWTH=0,0,0,1,0"
    unlocks     "25"
    reveals     ""
    reward      "R16;123"
    location    "1780,1030"
  $EndOfSection
  $Section Mission25
    Title       "The Black Spire"
    Face        38
    Description         "At the Black Spire you meet a face you know: Archmage Halvard of the Circle, who vanished last winter. He serves Morvath now, body and soul. He knows all the Circle's spells, and his tower is the Tower of Darkness. Break it."
    msgAfter    "Halvard falls to his knees, free of the Lich's spell at last. He gives you the last secrets he kept: the arcane missile, and a toughness worthy of a hero. 'Morvath waits in the Necropolis,' he says. 'Go.'"
    Opponent    "Archmage Halvard"
    Goal        ""
    Deck        "70,72,82,84,85,120"
    Conditions          "SLOT08=84/5/20;SLOT09=72;SLOT12=80;MANA=0,0,0,5,0;MANAGROWTH=0,0,0,2,0"
    unlocks     "26"
    reveals     ""
    reward      "R15;R17"
    location    "1820,700"
  $EndOfSection
  $Section Mission26
    Title       "The Necropolis"
    Face        2
    Description         "The city of the dead. Its gates are guarded by liches who strike every enemy at once. Morvath himself has gone up to his crown on the mountain, and only the liches stand in your way. Clear the gate of every guardian."
    msgAfter    "The gate is open. In the vaults of the Necropolis lies the store of the old kings, the arcane power of every element; it is yours now. Above the city, on the Lich's Crown, a cold light burns."
    Opponent    "Guardian of the Necropolis"
    Goal        "KILLALL"
    Deck        "70,72,83,120"
    Conditions          "SLOT07=72;SLOT08=83;SLOT09=72;SLOT10=120;SLOT11=83/3/12;MANA=0,0,0,6,0;MANAGROWTH=0,0,0,1,0"
    unlocks     "27"
    reveals     ""
    reward      "R18"
    location    "1700,480"
  $EndOfSection
  $Section Mission27
    Title       "The Lich's Crown"
    Face        21
    Description         "Morvath waits for you on the top of the mountain, in the crown of black stone that gives him his power. He has fire, ice and death at his command. Everything you have learned brought you here. Break his tower and end this."
    msgAfter    "The crown shatters and Morvath is gone, a shadow in the wind. The dead lie down in their graves across the whole border. The Circle welcomes you home, no longer the youngest: Allister, the mage who saved the border."
    Opponent    "Morvath the Lich"
    Goal        ""
    Deck        "70,72,82,84,85,131,132,31"
    Conditions          "SLOT08=84/4/16;SLOT10=120;SLOT12=80/0/44;MANA=2,2,0,5,0;MANAGROWTH=1,1,0,1,0"
    unlocks     ""
    reveals     ""
    reward      ""
    location    "1860,260"
  $EndOfSection
$EndOfSection
$Section MapItems
  Item1    "960,1320"
  Item2    "1300,560"
  Item3    "1500,380"
$EndOfSection
