// What the demo pages share: the catalogue (DEMO, from /txt/demo-data.js,
// which the demo service writes), the messages the program's page bridge
// "api" takes, and the lists the pages draw.
var Demo = (function () {
    "use strict";

    function bridge() {
        return typeof api !== "undefined" ? api : null;
    }

    function note(text) {
        var box = document.getElementById("note");
        if (!box) {
            box = document.createElement("div");
            box.id = "note";
            box.className = "note";
            document.body.appendChild(box);
        }
        box.textContent = text;
        box.style.display = "block";
    }

    function call(signal, text) {
        var a = bridge();
        if (!a) {
            note("这是 Sonvi 播放器的演示页面，请在播放器中打开。");
            return "";
        }
        return a[signal](text);
    }

    function enc(value) {
        return encodeURIComponent(String(value));
    }

    function track(id) {
        for (var i = 0; i < DEMO.tracks.length; ++i) {
            if (DEMO.tracks[i].id === id)
                return DEMO.tracks[i];
        }
        return null;
    }

    function station(id) {
        for (var i = 0; i < DEMO.stations.length; ++i) {
            if (DEMO.stations[i].id === id)
                return DEMO.stations[i];
        }
        return null;
    }

    // One track as the bridge reads it: names and addresses percent-encoded.
    function message(t) {
        return '{"a":"' + t.id + '","b":"' + enc(t.name) + '","c":"' + enc(t.path) + '","d":"' + enc(t.time)
            + '","e":"' + enc(t.size) + '","f":"' + enc(t.uploader) + '","g":"' + t.tuiJian + '","h":"'
            + enc(t.homeId) + '","i":"' + t.likes + '","j":"0"}';
    }

    function messages(list) {
        var parts = [];
        for (var i = 0; i < list.length; ++i)
            parts.push(message(list[i]));
        return parts.join(",");
    }

    function button(text, action, main) {
        var b = document.createElement("button");
        b.textContent = text;
        if (main)
            b.className = "main";
        b.onclick = action;
        return b;
    }

    function cell(row, text, className) {
        var td = document.createElement("td");
        if (className)
            td.className = className;
        if (text !== undefined)
            td.textContent = text;
        row.appendChild(td);
        return td;
    }

    function tracksOf(ids) {
        var list = [];
        for (var i = 0; i < ids.length; ++i) {
            var t = track(ids[i]);
            if (t)
                list.push(t);
        }
        return list;
    }

    function showMember() {
        var box = document.getElementById("member");
        if (!box)
            return;
        var name = bridge() ? call("signal_loadUser", "nologin") : "";
        box.textContent = "";
        if (name) {
            box.textContent = "你好，" + name;
            return;
        }
        var link = document.createElement("a");
        link.href = "#";
        link.textContent = "登录";
        link.onclick = function () {
            call("signal_loadUser", "");
            showMember();
            return false;
        };
        box.appendChild(document.createTextNode("未登录 · "));
        box.appendChild(link);
    }

    return {
        tracks: function () { return DEMO.tracks; },
        chart: function () { return DEMO.chart; },
        tracksOf: tracksOf,
        station: station,
        account: function () { return DEMO.account; },

        play: function (list) { call("addMusic", messages(list)); },
        append: function (list) { call("appendMusicToList", messages(list)); },
        collect: function (list) { call("addCollectMusic", messages(list)); },
        buy: function (t) { call("addMusicSingleDownload", message(t)); },
        buyAll: function (list) { call("addMusicDownload", messages(list)); },
        addStation: function (s) {
            call("addRadio", '{"a":"' + s.id + '","b":"' + enc(s.name) + '","c":"' + enc(s.picture) + '","d":"'
                + s.likes + '"}');
        },
        collectStation: function (s) { call("addCollectRadio", '{"a":"' + s.id + '"}'); },

        // The strip at the top of every page: the demo's name, its pages
        // (active: the one shown) and the member's name, kept up to date:
        // a sign-in in the window does not reload the page.
        top: function (active) {
            var strip = document.createElement("div");
            strip.className = "top";
            var logo = document.createElement("span");
            logo.className = "logo";
            logo.textContent = "Sonvi 演示";
            strip.appendChild(logo);
            var pages = [["推荐", "/txt/index.htm"], ["排行榜", "/txt/bang.htm"], ["电台", "/txt/dianTai/index.htm"], ["会员中心", "/userHome.asp"]];
            for (var i = 0; i < pages.length; ++i) {
                var link = document.createElement("a");
                link.textContent = pages[i][0];
                link.href = pages[i][1];
                if (pages[i][0] === active)
                    link.className = "on";
                strip.appendChild(link);
            }
            var member = document.createElement("span");
            member.id = "member";
            member.className = "member";
            strip.appendChild(member);
            document.body.insertBefore(strip, document.body.firstChild);
            showMember();
            window.setInterval(showMember, 2000);
        },

        // Rows of tracks with their actions into table.
        listTracks: function (table, list) {
            var head = document.createElement("tr");
            var titles = ["", "曲名", "DJ", "时长", ""];
            for (var h = 0; h < titles.length; ++h) {
                var th = document.createElement("th");
                th.textContent = titles[h];
                head.appendChild(th);
            }
            table.appendChild(head);
            for (var i = 0; i < list.length; ++i) {
                (function (t, n) {
                    var row = document.createElement("tr");
                    row.setAttribute("data-track", t.id);
                    cell(row, String(n), "num");
                    cell(row, t.name, "name");
                    var dj = cell(row);
                    var link = document.createElement("a");
                    link.href = "/txt/zhouZhe/index.asp?HYhomeID=" + enc(t.homeId) + "&UPLOADHY=" + enc(t.uploader);
                    link.textContent = t.uploader;
                    dj.appendChild(link);
                    cell(row, t.time);
                    var actions = cell(row);
                    actions.appendChild(button("播放", function () { Demo.play([t]); }, true));
                    actions.appendChild(button("加入列表", function () { Demo.append([t]); }));
                    actions.appendChild(button("收藏", function () { Demo.collect([t]); }));
                    actions.appendChild(button("下载", function () { Demo.buy(t); }));
                    table.appendChild(row);
                })(list[i], i + 1);
            }
        },

        // A card per station into box.
        listStations: function (box) {
            for (var i = 0; i < DEMO.stations.length; ++i) {
                (function (s) {
                    var card = document.createElement("div");
                    card.className = "station";
                    var picture = document.createElement("img");
                    picture.src = "/" + s.picture;
                    card.appendChild(picture);
                    var title = document.createElement("a");
                    title.className = "title";
                    title.href = "/txt/dianTai/" + s.id + ".htm";
                    title.textContent = s.name;
                    card.appendChild(title);
                    var likes = document.createElement("div");
                    likes.className = "likes";
                    likes.textContent = s.tracks.length + " 首 · " + s.likes + " 人收藏";
                    card.appendChild(likes);
                    var actions = document.createElement("div");
                    actions.className = "actions";
                    actions.appendChild(button("加入我的电台", function () { Demo.addStation(s); }, true));
                    actions.appendChild(button("收藏", function () { Demo.collectStation(s); }));
                    card.appendChild(actions);
                    box.appendChild(card);
                })(DEMO.stations[i]);
            }
        },

        // The value of key in the page address's query, decoded.
        query: function (key) {
            var pairs = window.location.search.replace(/^\?/, "").split("&");
            for (var i = 0; i < pairs.length; ++i) {
                var pair = pairs[i].split("=");
                if (decodeURIComponent(pair[0]) === key)
                    return decodeURIComponent(pair.slice(1).join("="));
            }
            return "";
        }
    };
})();
