# Writes a HotCRP download into the current directory, random but the same for a seed:
# sosp26-data.json, sosp26-authors.csv, sosp26-pcinfo.csv and sosp26-scores.csv.
#
#   python3 hotcrp_generate.py SEED PAPERS
import csv
import json
import random
import sys

GIVEN = ["Ann", "Bob", "Carla", "Dan", "Eve", "Fay", "Gus", "Hal", "Ida", "Jon", "Kim", "Lea"]
FAMILY = ["Lee", "Ray", "Diaz", "Wu", "Ng", "Oh", "Li", "Kim", "Smith", "Müller"]
# Codes HotCRP's list names, one it lacks, and one in lower case.
CODES = ["DE", "KR", "US", "CN", "FR", "JP", "IN", "GB", "CH", "CD", "BR", "AU", "ZZ", "de"]
TOPICS = ["Systems: storage", "Systems: kernels", "Security", "ML: theory", "Networking",
          "Formal methods: proofs"]
STATUSES = ["accept"] * 3 + ["reject"] * 4 + ["desk_reject", "submitted", "submitted",
                                               "withdrawn", "draft"]
ROLES = ["pc", "chair", "unlistedpc", "sysadmin", "sysadmin pc", "", "author"]


def people(rng, n):
    pool = []
    for i in range(n):
        email = "p%d@u%d.org" % (i, i % 7) if rng.random() < 0.9 else ""
        code = rng.choice(CODES) if rng.random() < 0.8 else ""
        pool.append({"given": rng.choice(GIVEN), "family": rng.choice(FAMILY), "email": email,
                     "code": code})
    return pool


def author_json(rng, person):
    email = person["email"]
    if email and rng.random() < 0.2:
        email = email.upper()
    keys = ("first", "last") if rng.random() < 0.5 else ("given_name", "family_name")
    a = {}
    if email:
        a["email"] = email
    a[keys[0]] = person["given"]
    a[keys[1]] = person["family"]
    a["affiliation"] = "Univ, Dept"
    return a


def main():
    seed, papers = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    pool = people(rng, max(20, papers // 2))
    data, authors, scores = [], [], []
    pid = 0
    for _ in range(papers):
        pid = pid if rng.random() < 0.02 and pid > 0 else pid + 1
        chosen = rng.sample(pool, rng.randint(0, 5) if rng.random() < 0.05 else rng.randint(1, 5))
        paper = {"pid": pid, "title": "Paper, \"%d\"" % pid, "status": rng.choice(STATUSES),
                 "decision": "whatever", "abstract": "Line one\nline two",
                 "authors": [author_json(rng, p) for p in chosen]}
        if rng.random() < 0.85:
            paper["topics"] = rng.sample(TOPICS, rng.randint(0, 2))
        data.append(paper)
        for a in paper["authors"]:
            person = next(p for p in chosen if p["email"].lower() == a.get("email", "").lower())
            code = person["code"] if rng.random() < 0.9 else rng.choice(CODES)
            if a.get("email") and rng.random() < 0.85:
                authors.append([pid, paper["title"], person["given"], person["family"],
                                a["email"], "Univ", "", code, "yes" if rng.random() < 0.3 else ""])
        # A contact who is no author, with a code that must not count.
        if chosen and chosen[0]["email"] and rng.random() < 0.1:
            authors.append([pid, paper["title"], "X", "Y", chosen[0]["email"], "", "",
                            rng.choice(CODES), "nonauthor"])
        for r in range(rng.randint(0, 4)):
            merit = str(rng.randint(1, 5)) if rng.random() < 0.9 else rng.choice(["", "x"])
            scores.append([pid, paper["title"], "", "%dR%d" % (pid, r), "R", "r@r.org",
                           str(rng.randint(1, 4)), merit])
    # Rows of papers beyond data.json, which give countries by email alone.
    for p in rng.sample(pool, len(pool) // 5):
        if p["email"]:
            authors.append([papers + 1000, "Elsewhere", p["given"], p["family"], p["email"],
                            "", "", rng.choice(CODES), ""])
    rng.shuffle(authors)
    with open("sosp26-data.json", "w", encoding="utf-8") as f:
        json.dump(data, f, indent=2, ensure_ascii=rng.random() < 0.5)
    with open("sosp26-authors.csv", "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow(["paper", "title", "given_name", "family_name", "email", "affiliation",
                    "orcid", "country", "iscontact"])
        w.writerows(authors)
    with open("sosp26-pcinfo.csv", "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow(["given_name", "family_name", "email", "affiliation", "orcid", "country",
                    "roles", "tags"])
        for p in rng.sample(pool, len(pool) // 4):
            email = p["email"].upper() if rng.random() < 0.2 else p["email"]
            w.writerow([p["given"], p["family"], email, "Univ", "", p["code"],
                        rng.choice(ROLES), ""])
    with open("sosp26-scores.csv", "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow(["paper", "title", "decision", "review", "reviewername", "email", "RevExp",
                    "OveMer"])
        w.writerows(scores)


if __name__ == "__main__":
    main()
