#!/usr/bin/env bash
# Makes a demo point in DIR (which must not exist yet, or be empty) with the
# built quorvex: a netmail area, two echomail areas and a local area, holding
# a few dozen messages in Italian and English. Message texts are written in the
# PC code page (CP437), as the mail processor stores them.
#
# usage: scripts/make_demo_point.sh DIR [QUORVEX]
set -euo pipefail

dir=${1:?usage: make_demo_point.sh DIR [QUORVEX]}
quorvex=${2:-$(cd "$(dirname "$0")/.." && pwd)/build/bin/quorvex}
[ -x "$quorvex" ] || { echo "make_demo_point.sh: $quorvex is not built" >&2; exit 1; }
if [ -e "$dir" ] && [ -n "$(ls -A "$dir")" ]; then
  echo "make_demo_point.sh: $dir is not empty" >&2
  exit 1
fi
mkdir -p "$dir/msg"
cd "$dir"

q() { "$quorvex" "$@" >>make_demo_point.log; }

me="Giulia Ferri"
q set msg point.log tiny
q setuser 0 "$me"
q setnode 0 2 332 100 7 fidonet
q setnode 1 2 332 100 0 fidonet
q create 0 "Posta personale (netmail)" "#NETMAIL" 200 30
q create 1 "Chiacchiere in italiano" IT.CHAT 500 60 0
q create 2 "Linux users, English" LINUX.ENG 500 60 2
q create 3 "Appunti personali" "#APPUNTI" 200 365
q setnotes 3 "Notes of the point; SV:APPUNTI.TXT saves them"

# Text bytes: CR ends a line in the base; the writer takes LF as well.
a=$'\x85' e=$'\x8A' E=$'\x82' i=$'\x8D' o=$'\x95' u=$'\x97'   # à è é ì ò ù
ka=$'\x01'                                                    # kludge mark
esc=$'\x1b' bel=$'\x07' bs=$'\x08'
box_top=$'\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF'
box_mid=$'\xB3'
box_bot=$'\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9'

# echo_mail AREA FROM TO SUBJECT ADDRESS ORIGIN BODY: a message as it arrives
# from the boss, with its control lines, tearline, origin, SEEN-BY and PATH.
serial=1000
echo_mail() {
  serial=$((serial + 1))
  {
    printf '%sMSGID: %s %08x\n' "$ka" "$5" "$serial"
    printf '%sPID: Demo 1.0\n' "$ka"
    printf '%s\n' "$7"
    printf -- '--- Demo 1.0\n * Origin: %s (%s)\n' "$6" "$5"
    printf 'SEEN-BY: 332/100 101 102 200 201 300\n'
    printf '%sPATH: 332/200 100\n' "$ka"
  } >msgtmp
  q post "$1" msgtmp "$2" "$3" "$4" 2 332 100 7
}

# --- IT.CHAT: Italian chat, a reply chain, mail for the point's user ---
echo_mail 1 "Moderatore" "All" "Regole dell'area" "2:332/100" "La BBS del lago" \
"Regole: niente pubblicit${a}, niente messaggi in maiuscolo, citate solo
quello che serve. Buon divertimento!"
echo_mail 1 "Luca Bianchi" "All" "Benvenuti nell'area" "2:332/101" "La BBS del lago" \
"Ciao a tutti,
quest'area ${e} dedicata alle chiacchiere in italiano: si parla di tutto, dai
modem alle ricette, purch${E} con educazione. Chi arriva per la prima volta ${e}
pregato di presentarsi.

Luca"
echo_mail 1 "Anna Verdi" "Luca Bianchi" "Re: Benvenuti nell'area" "2:332/102" "Punto e virgola BBS" \
"Ciao Luca,

LB> quest'area ${e} dedicata alle chiacchiere in italiano
LB> Chi arriva per la prima volta ${e} pregato di presentarsi.

Mi presento: sono Anna, point da due settimane. Uso il modem di mio
fratello, un 2400 che fischia come una teiera, ma funziona.

Anna"
echo_mail 1 "Luca Bianchi" "Anna Verdi" "Re: Benvenuti nell'area" "2:332/101" "La BBS del lago" \
"Ciao Anna,

 AV> Uso il modem di mio fratello, un 2400 che fischia come una teiera

Benvenuta! Un 2400 va benissimo per la posta: i pacchetti sono piccoli e la
bolletta ringrazia. Quando passerai a un 9600 te ne accorgerai, per${o}.

Luca"
echo_mail 1 "Marco Neri" "$me" "Il raduno di primavera" "2:332/200" "Nodo del monte" \
"Ciao Giulia,

ti scrivo perch${E} al raduno di primavera servir${a} una mano per il banco
dei dischetti. Ci sarai? Porta anche il tuo portatile, se funziona ancora.

Marco"
echo_mail 1 "Sara Gialli" "$me" "Ricetta del tiramis${u}" "2:332/201" "Cucina e bit" \
"Cara Giulia,
eccoti la ricetta promessa, con le dosi per sei persone:

	Mascarpone	500 g
	Uova		4
	Zucchero	100 g
	Savoiardi	300 g
	Caff${E}		6 tazzine

Si montano i tuorli con lo zucchero, si aggiunge il mascarpone e poi gli albumi
montati a neve. Si bagnano i savoiardi nel caff${E} e si fanno gli strati.
Una notte in frigorifero e il gioco ${e} fatto.

Sara"
echo_mail 1 "Paolo Rosa" "All" "Paragrafo lungo" "2:332/300" "Il punto rosa" \
"Questo messaggio ha un paragrafo molto lungo scritto tutto su una sola riga, come fanno certi editor che non vanno mai a capo da soli: il lettore deve spezzarlo alla larghezza dello schermo, all'ultimo spazio prima del bordo, senza perdere nemmeno una lettera e senza tagliare le parole a met${a}, cos${i} che si possa leggere con calma anche su un terminale stretto. E poi c'${e} ancora una frase, perch${E} un paragrafo lungo deve essere davvero lungo.

Una riga vuota sopra, e la firma sotto.
Paolo"
for n in $(seq 1 12); do
  echo_mail 1 "Utente $n" "All" "Chiacchiera numero $n" "2:332/$((100 + n))" "Sistema $n" \
"Messaggio di prova numero $n dell'area delle chiacchiere.
Oggi il tempo ${e} bello e la linea ${e} pulita: nessun errore di CRC.

> Qualcuno aveva scritto qualcosa qui
> e lo citiamo per esteso.

Saluti da Utente $n"
done

# --- LINUX.ENG: English echo, quotes, a long message, hostile escapes ---
echo_mail 2 "Moderator" "All" "Area rules" "2:332/100" "The Lake BBS" \
"Keep it about Linux, keep it in English, quote only what you answer."
echo_mail 2 "John Smith" "All" "Kernel 1.0 is out" "2:332/400" "Penguin Point" \
"Hello all,

the first kernel of the new major series is out. It builds fine here on a
386SX with 4 MB, although the compile takes most of an afternoon.

John"
echo_mail 2 "Mary Jones" "John Smith" "Re: Kernel 1.0 is out" "2:332/401" "The Shell Station" \
"Hi John,

 JS> It builds fine here on a 386SX with 4 MB

Same here on a 486, in a little under an hour. Networking works out of the
box with my NE2000 clone.

Mary"
echo_mail 2 "John Smith" "Mary Jones" "Re: Kernel 1.0 is out" "2:332/400" "Penguin Point" \
"Hi Mary,

 MJ> Networking works out of the box with my NE2000 clone.

Good to hear. Mine needed the I/O address on the boot prompt, then all was
well.

John"
echo_mail 2 "Peter Brown" "$me" "Your question about modems" "2:332/402" "Brown Box" \
"Hello Giulia,

you asked about the init string for your modem. Try this one:

	ATZ
	AT&F&C1&D2

and tell me whether the line still drops.

Peter"
long=""
for n in $(seq 1 1200); do long+="Line $(printf '%04d' "$n") of a long log"$'\n'; done
echo_mail 2 "Log Robot" "All" "A message of 1200 lines" "2:332/403" "Robot Station" "$long"
echo_mail 2 "Mallory Mischief" "All" "Escape sequences" "2:332/666" "Hostile Host" \
"This text holds raw escape bytes that a terminal would obey:
clear screen ${esc}[2J, home ${esc}[H, red ${esc}[31mRED${esc}[0m, title ${esc}]0;pwned${bel},
alternate screen off ${esc}[?1049l, reset ${esc}c, a bell ${bel} and a backspace ${bs}.
They must show as PC glyphs and leave the screen as it was drawn."
echo_mail 2 "Box Artist" "All" "Box characters and accents" "2:332/404" "Art Point" \
"${box_top}
${box_mid} Caf${E}, citt${a}, per${o} ${box_mid}
${box_bot}
Luned${i} ne parliamo, cos${i} vediamo se s${i}: a body keeps that letter as i'."

# --- netmail: to and from the point's user ---
printf 'Ciao Giulia,\n\nla tua iscrizione alle aree %s a posto. Buona lettura!\n\nIl sysop\n' "$e" >msgtmp
q post 0 msgtmp "Sysop del lago" "$me" "Iscrizione alle aree" 2 332 100 7 private
printf 'Hello,\n\nplease link me to LINUX.ENG as well.\n\nGiulia\n' >msgtmp
q post 0 msgtmp 0 "Sysop del lago" "Area link" 2 332 100 0 private kill
printf 'Grazie Marco, ci sar%s al raduno.\n' "$o" >msgtmp
q post 0 msgtmp 0 "Marco Neri" "Re: Il raduno di primavera" 2 332 200 0 private

# --- the local area ---
printf 'Da fare:\n - rispondere a Marco\n - provare la ricetta\n - comprare un modem 9600\n' >msgtmp
q post 3 msgtmp 0 "$me" "Promemoria" 0 0 0 0
printf 'Numeri utili della BBS: 0332-123456 (2400), 0332-654321 (9600).\n' >msgtmp
q post 3 msgtmp 0 "$me" "Numeri" 0 0 0 0
rm -f msgtmp

# The reply links, as the mail processor keeps them (0 means none, so a chain
# never starts at message 0).
q setlinks 1 1 0 2
q setlinks 1 2 1 3
q setlinks 1 3 2 0
q setlinks 2 1 0 2
q setlinks 2 2 1 3
q setlinks 2 3 2 0

# A FidoNet user list: 62-byte records sorted by "Surname, First names", the
# address as the last word. The reader looks netmail addresses up in it.
for person in "Bianchi, Luca:2:332/101" "Neri, Marco:2:332/200" "Verdi, Anna:2:332/102" \
  "lago, Sysop del:2:332/100"; do
  printf '%-40s%20s\r\n' "${person%%:*}" "${person#*:}"
done | LC_ALL=C sort >fidouser.lst

echo "A demo point is ready in $(pwd)"
