/*
 * basic.js - glue between an HTML page and the BASIC program that shows it.
 *
 * A BASIC program with an HTML user interface (the HX companion library)
 * opens its page in the interpreter's web view. The interpreter injects a
 * JavaScript interface object into that view; this file finds it and gives
 * the page three small helpers:
 *
 *   basic.send(text)        hands a text to the BASIC program
 *   basic.onClick(id, text) sends text when the element with that id is tapped
 *   basic.bindForm(formId)  sends "name=value&..." when the form is submitted
 *
 * The name of the injected object is basic.bridgeName ("Android" unless the
 * page sets another one before calling). Outside the app (in a desktop
 * browser, while designing the page) the texts go to the console instead.
 */
(function (global) {
    "use strict";

    var basic = {
        bridgeName: "Android",

        send: function (text) {
            var bridge = global[basic.bridgeName];
            var message = String(text);
            if (bridge && typeof bridge.dataLink === "function") {
                bridge.dataLink(message);
                return true;
            }
            if (global.console) global.console.log("basic.send: " + message);
            return false;
        },

        onClick: function (id, text) {
            var element = global.document.getElementById(id);
            if (!element) return false;
            element.addEventListener("click", function (event) {
                event.preventDefault();
                basic.send(text === undefined ? id : text);
            });
            return true;
        },

        bindForm: function (formId) {
            var form = global.document.getElementById(formId);
            if (!form) return false;
            form.addEventListener("submit", function (event) {
                event.preventDefault();
                var parts = [];
                for (var i = 0; i < form.elements.length; i++) {
                    var field = form.elements[i];
                    if (!field.name || field.disabled) continue;
                    if ((field.type === "checkbox" || field.type === "radio") && !field.checked) continue;
                    parts.push(encodeURIComponent(field.name) + "=" + encodeURIComponent(field.value));
                }
                basic.send(parts.join("&"));
            });
            return true;
        }
    };

    global.basic = basic;
})(this);
